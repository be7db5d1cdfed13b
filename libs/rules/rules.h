// Canonix, the business-rules library: the rule objects (rule_object.h), expressions
// (expressions.h), conditions and actions (conditions.h), rule sets and priorities (rule_set.h), and
// the Tovex and SRML markups (rule_languages.h). The rule set XML is CRuleObject's own form.
#pragma once

#include "libs/rules/rule_languages.h"
#include "libs/rules/rule_set.h"
