// The rule set of a scenario diagram's messages: one rule per message (or one rule per operation
// used by messages of several names, with the operation's call as its condition), labelled after
// sender, message and receiver, whose actions call functions named after the messages.
#pragma once

class CMScenarioDiagram;
class CRuleSet;

// A new rule set owned by the caller; an empty diagram gives an empty set.
CRuleSet* GenerateRuleSet(const CMScenarioDiagram* diagram);
