// Domains, system groups and systems with their engine settings, and server definitions: read from
// the parse tree, completed with the topology that servers need, resolved by name, and written as
// records of tables 90 (nodes), 91 (servers and settings blocks) and 92 (audit queues).
#include "libs/wfimport/import_model.h"

#include "libs/wfimport/import_long_text.h"
#include "libs/wfimport/import_records.h"
#include "libs/wfimport/kvl_time_value.h"

#include <cstdio>
#include <string>

namespace {

// Values of ImportTopologyNode::kind and of record byte 14 in table 90. ReadTopologySection
// derives them from productions 324, 325 and 326; production 327 gives kind 3, which has no
// constant here.
constexpr uint8_t kDomain = 0, kGroup = 1, kSystem = 2;
// Marker for a setting that no clause gave. The coded settings read below take values from 0 to 6,
// so 10 cannot be mistaken for one of them. A plain 0 would not do, since 0 is a real answer for
// many settings, such as a switch turned off.
constexpr uint8_t kNotGiven = 10;
constexpr size_t kNodeNameField = 10;
constexpr size_t kQueueField = 50;
constexpr size_t kContextField = 103;

// The leading 0 marks the time as given. A field that no clause reaches keeps the marker it was
// constructed with, and WriteTopology compares markers with kNotGiven to decide whether a whole
// block is given.
ImportTimeField TimeOf(const CParseNode* clause) {
    const KvlTimeValue v = FoldedTime(clause);
    return {0, v.value, v.unit};
}

// Without a child of production 955 the default event is returned unchanged, so the caller's
// assignment then stores the defaults and not a partly filled event.
ImportTimeEvent EventOf(const CParseNode* clause) {
    ImportTimeEvent e;
    const CParseNode* event = ChildOf(clause, 955);
    if (!event) return e;
    for (const CParseNode* c = event->firstChild; c; c = c->next) {
        // Weekdays are numbered from 1: production 960 gives 1 and 966 gives 7.
        if (c->production == 956) e.periodicity = 1;
        else if (c->production == 957) e.periodicity = 2;
        else if (c->production >= 960 && c->production <= 966) e.weekday = c->production - 959;
        else if (c->production == 970) e.hour = ClauseNumber(c);
        else if (c->production == 971) e.minute = ClauseNumber(c);
    }
    return e;
}

// The value of a size clause: a bare number, in bytes, thousands or millions; the unlimited form.
void ReadSize(const CParseNode* clause, int32_t& size, uint8_t& unlimited) {
    // Children are applied in order and the last one wins: a number after the unlimited form
    // clears the flag again, while the unlimited form sets the flag and leaves the size as it was.
    for (const CParseNode* c = clause->firstChild; c; c = c->next) {
        const int64_t n = c->firstChild ? LeafNumber(c->firstChild) : 0;
        // -1 means that this child carries no size, so a clause of another production leaves both
        // outputs alone. A size of 0 still counts as given.
        int64_t value = -1;
        if (c->production == 938 || c->production == 939) value = n;
        else if (c->production == 940) value = n * 1000;
        else if (c->production == 941) value = n * 1000000;
        else if (c->production == 942) unlimited = 1;
        if (value >= 0) {
            // The product is formed in 64 bits and then capped. The factors are decimal: 5 under
            // production 941 gives 5000000, while 3000 gives 3000000000, which is stored as
            // 2147483647.
            size = static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
            unlimited = 0;
        }
    }
}

// The settings of a server-type block, and the program-execution settings of a server definition.
void ReadServerSettings(ImportServerSettings& s, const CParseNode* node) {
    for (const CParseNode* c = node->firstChild; c; c = c->next) {
        switch (c->production) {
        // The type follows the production of the enclosing block and is set before its clauses are
        // read. The numbers are not in production order: 415 to 418 give 1, 0, 3, 2. WriteTopology
        // uses them as indexes into its name and marker tables.
        case 415: s.type = 1, ReadServerSettings(s, c); break;
        case 416: s.type = 0, ReadServerSettings(s, c); break;
        case 417: s.type = 3, ReadServerSettings(s, c); break;
        case 418: s.type = 2, ReadServerSettings(s, c); break;
        case 420:
        case 430:
        case 441:
        case 450: ReadServerSettings(s, c); break;
        case 421: s.immediateCleanUp = 1; break;
        case 422: s.immediateCleanUp = 0; break;
        case 423: s.navigationThreshold = ClauseNumber(c); break;
        case 424:
        case 439:
        case 448:
        case 453: s.checkInterval = TimeOf(c); break;
        case 425:
        case 462: s.instances = ClauseNumber(c); break;
        case 426:
        case 454: s.externalControl = 0; break;
        case 427:
        case 455: s.externalControl = 1; break;
        case 428:
        case 456: s.externalControlContext = FirstChildText(c); break;
        case 431: s.notificationCheckInterval = TimeOf(c); break;
        case 433: s.deleteThreshold = ClauseNumber(c); break;
        case 434: s.createThreshold = ClauseNumber(c); break;
        case 435:
        case 444: s.startMode = 0; break;
        case 436:
        case 445: s.startMode = 1; break;
        case 437:
        case 446: s.startTime = EventOf(c); break;
        case 438:
        case 447: s.stopTime = EventOf(c); break;
        case 442: s.cleanUpTime = TimeOf(c); break;
        case 443: s.cleanUpDelay = TimeOf(c); break;
        case 457:
        case 458:
        case 459: s.value136 = static_cast<uint8_t>(c->production - 457); break;
        case 460: s.number137 = ClauseNumber(c); break;
        case 461: s.maximumTasks = ClauseNumber(c); break;
        case 463:
            // The clauses stand two levels down, inside lists. Productions 466 to 468 set slots 0
            // to 2, and supportGiven records that at least one was present, so that the writer can
            // tell an absent list from slots that are merely unset.
            for (const CParseNode* list = c->firstChild; list; list = list->next)
                for (const CParseNode* w = list->firstChild; w; w = w->next)
                    if (w->production >= 466 && w->production <= 468) s.support[w->production - 466] = 1, s.supportGiven = 1;
            break;
        case 469:
            if (c->firstChild) {
                // Indexed by production minus 470, so the order of the entries must follow the
                // productions: 472 has index 2 and stores 2, and 473 has index 3 and stores 6. The
                // range check below keeps the index inside the table.
                static const uint8_t kCodes[] = {3, 4, 2, 6, 1, 5};  // 470 to 475
                const int32_t p = c->firstChild->production;
                if (p >= 470 && p <= 475) s.platform = kCodes[p - 470];
            }
            break;
        case 476: s.supportMode = 0; break;
        case 477: s.supportMode = 1; break;
        case 478:
        case 479:
        case 480: s.value141 = static_cast<uint8_t>(c->production - 478); break;
        case 481: s.userSupport = 0; break;
        case 482: s.userSupport = 1; break;
        default: break;
        }
    }
}

// Fills a node of any kind from its clauses. Grouping productions recurse with the same node, so
// nesting leaves no trace in the result, and unknown productions are skipped with their subtrees.
// The counter is a reference to the model's own, because settings blocks found at any depth draw
// their ids from it.
void ReadTopologyClauses(ImportTopologyNode& n, const CParseNode* node, int32_t& serverCounter) {
    for (const CParseNode* c = node->firstChild; c; c = c->next) {
        const int32_t p = c->production;
        switch (p) {
        case 328: case 340: case 356: case 332: case 344: case 360: case 334: case 348: case 364:
        case 336: case 346: case 362: case 389: case 390: case 392: case 393: case 394: case 395:
        case 396: case 398: case 486: case 494: case 501: case 531: case 553: case 376: case 380: case 382:
        case 388:
            ReadTopologyClauses(n, c, serverCounter);
            break;
        case 329: case 341: case 357: case 377: n.name = NameOf(c); break;
        case 337: case 349: case 365: case 384: n.description = FirstChildText(c); break;
        case 338: case 350: case 366: case 385: n.documentation = FirstChildText(c); break;
        case 339: ReadSize(c, n.maximumMessageSize, n.unlimited); break;
        case 351: n.relatedDomain = FirstChildText(c); break;
        case 352: n.parentGroup = FirstChildText(c); break;
        // Each of the three audit clauses raises auditQueueFlag, and the flag alone makes
        // WriteTopology produce a table 92 record. Naming just the topic is therefore enough to
        // get a record, with the queue names left as they are.
        case 353: n.auditQueueManager = FirstChildText(c), n.auditQueueFlag = 1; break;
        case 354: n.auditQueue = FirstChildText(c), n.auditQueueFlag = 1; break;
        case 355: n.auditTopic = FirstChildText(c), n.auditQueueFlag = 1; break;
        case 367: case 386: n.relatedGroup = FirstChildText(c); break;
        case 368: n.nodeName = FirstChildText(c); break;
        case 369: n.queueManagerName = FirstChildText(c); break;
        case 370: n.systemIdentifier = ClauseNumber(c); break;
        case 371: n.primary = 1; break;
        case 372: n.primary = 0; break;
        case 373: n.version = ClauseNumber(c); break;
        case 374: n.release = ClauseNumber(c); break;
        case 375: n.level = ClauseNumber(c); break;
        case 383: n.agentPerson = FirstChildText(c); break;
        case 387: n.relatedSystem = FirstChildText(c); break;
        case 391: {
            // A domain's settings start from 0 and those of other nodes from kNotGiven, the same
            // split as in the ImportTopologyNode constructor.
            ImportServerSettings s(n.kind == kDomain ? 0 : kNotGiven);
            // Ids come from the counter that ReadServerDefinition also uses. Settings blocks and
            // server definitions are both written to table 91, so a separate counter here would
            // produce duplicate ids.
            s.id = ++serverCounter;
            ReadServerSettings(s, c);
            n.servers.push_back(s);
            break;
        }
        case 399: n.systemQualifier = FirstChildText(c); break;
        case 400:
            if (c->firstChild && c->firstChild->production >= 401 && c->firstChild->production <= 403)
                n.operationMode = static_cast<uint8_t>(c->firstChild->production - 400);
            break;
        case 404: {
            // The query size has no unlimited flag of its own, so the flag from ReadSize is
            // dropped and the unlimited form is stored as size 1. It cannot be stored as 0,
            // because WriteTopology takes 0 to mean that no size was given.
            uint8_t ignored = 0;
            ReadSize(c, n.maximumQuerySize, ignored);
            if (ChildOf(c, 942)) n.maximumQuerySize = 1;
            break;
        }
        case 405: n.clientExpiration = TimeOf(c); break;
        case 406: n.layerRefresh = TimeOf(c); break;
        case 407: n.messageRetain = TimeOf(c); break;
        case 408: n.errorRetain = TimeOf(c); break;
        case 409: n.externalRestart = 1; break;
        case 410: n.externalRestartContext = FirstChildText(c); break;
        case 411: n.externalRestart = 0; break;
        // retryGiven is kept apart from retryMarker because a domain's marker starts at 0 already,
        // so the marker alone cannot show whether the clause was present.
        case 414: n.retryLimit = ClauseNumber(c), n.retryMarker = 0, n.retryGiven = true; break;
        case 487: n.sessionExpiration = TimeOf(c); break;
        case 488: n.sessionCheck = TimeOf(c); break;
        case 489: n.unifiedLogon = 1; break;
        case 490: n.unifiedLogon = 0; break;
        case 495: case 496: case 497: n.dllLoadMode = static_cast<uint8_t>(p - 495); break;
        case 498: n.maximumDlls = ClauseNumber(c); break;
        case 499: n.maximumTasks = ClauseNumber(c); break;
        case 502: case 506: n.audit = 1; break;
        case 503: case 507: n.audit = 0; break;
        case 504: case 508: n.audit = 2; break;
        case 505: case 509: n.audit = 3; break;
        case 510: n.messagingAudit = 1; break;
        case 511: n.messagingAudit = 0; break;
        case 512: n.messagingAudit = 2; break;
        case 513: n.messagingAudit = 3; break;
        case 514: case 515: n.notificationMode = static_cast<uint8_t>(p - 514); break;
        case 516: case 517: n.refreshPolicy = static_cast<uint8_t>(p - 516); break;
        case 518: n.keepWorkItems = TimeOf(c); break;
        case 519: n.keepProcesses = TimeOf(c); break;
        case 520:
            for (const CParseNode* a = c->firstChild; a; a = a->next) {
                // Full autonomy sets all four parts as well as the flag. The other two forms clear
                // the flag, and 523 also carries a list, read by the recursive call, in which
                // productions 526 to 529 set parts 0 to 3 one by one.
                if (a->production == 521) {
                    n.fullAutonomy = 1;
                    for (uint8_t& part : n.autonomy) part = 1;
                } else if (a->production == 522 || a->production == 523) {
                    n.fullAutonomy = 0;
                    if (a->production == 523) ReadTopologyClauses(n, a, serverCounter);
                }
            }
            break;
        case 525: ReadTopologyClauses(n, c, serverCounter); break;
        case 526: case 527: case 528: case 529: n.autonomy[p - 526] = 1; break;
        // Productions come in on and off pairs, two numbers per activity, so halving the distance
        // gives the slot: 536 and 537 both give slot 2.
        case 532: case 534: case 536: case 538: n.activity[(p - 532) / 2] = 1; break;
        case 533: case 535: case 537: case 539: n.activity[(p - 533) / 2] = 0; break;
        // The second run of pairs continues at slot 4: 544 and 545 give slot 5, and 546 and 547
        // give slot 6, the last one that WriteTopology copies.
        case 542: case 544: case 546: n.activity[4 + (p - 542) / 2] = 1; break;
        case 543: case 545: case 547: n.activity[4 + (p - 543) / 2] = 0; break;
        case 550: n.auditFilter = FirstChildText(c); break;
        case 551: n.messagingAuditFilter = FirstChildText(c); break;
        case 554: n.fenced = 1; break;
        case 555: n.fenced = 0; break;
        case 556: n.keepLoaded = 1; break;
        case 557: n.keepLoaded = 0; break;
        case 558: n.inputAccess = 1; break;
        case 559: n.inputAccess = 0; break;
        case 560: n.outputAccess = 1; break;
        case 561: n.outputAccess = 0; break;
        case 562: n.dllV2 = 1; break;
        case 563: n.dllV2 = 0; break;
        case 564: n.trusted = 1; break;
        case 565: n.trusted = 0; break;  // "NOT TRUSTED": 0, as the main program and the export read it
        case 566: case 567: n.executionMode = static_cast<uint8_t>(p - 566); break;
        case 568: case 569: n.executionUser = static_cast<uint8_t>(p - 568); break;
        case 570: n.overwrite = 1; break;
        case 571: n.overwrite = 0; break;
        default: break;
        }
    }
}

// Reads the definition itself. The group and system stay as names here; EnsureServerTopology later
// turns the system name into systemId and creates nodes for names that are not in the topology.
void ReadServerClauses(ImportServer& s, const CParseNode* node) {
    for (const CParseNode* c = node->firstChild; c; c = c->next) {
        switch (c->production) {
        case 197: s.name = NameOf(c); break;
        case 200:
        case 202:
        case 213: ReadServerClauses(s, c); break;
        case 203: s.groupName = FirstChildText(c); break;
        case 204: s.systemName = FirstChildText(c); break;
        case 205: s.description = FirstChildText(c); break;
        case 206: s.documentation = FirstChildText(c); break;
        // Productions 207 to 209 give types 0 to 2 directly. The next two cases set types 3 and 4
        // and also have clauses to read: those of 210 go into the settings structure, those of 211
        // into the server itself.
        case 207:
        case 208:
        case 209: s.type = static_cast<uint8_t>(c->production - 207); break;
        case 210: s.type = 3, ReadServerSettings(s.settings, c); break;
        case 211: s.type = 4, ReadServerClauses(s, c); break;
        case 215: s.messageFormat = 0; break;
        case 216: s.messageFormat = 1; break;
        case 217: s.physicalQueue = FirstChildText(c); break;
        case 218: s.queueManager = FirstChildText(c); break;
        case 219: s.version = ClauseNumber(c); break;
        case 220: s.release = ClauseNumber(c); break;
        case 221: s.level = ClauseNumber(c); break;
        default: break;
        }
    }
}

// A time takes six bytes: marker, four-byte value, unit. Callers place the next field at least six
// bytes on, as with 74, 80 and 86 in the node record.
void PutTime(ImportRecord& r, size_t at, const ImportTimeField& t) {
    r.Byte(at, t.marker).I32(at + 1, t.value).Byte(at + 5, t.unit);
}

// An event takes ten bytes: periodicity, four-byte weekday, and a five-byte text with the clock.
void PutEvent(ImportRecord& r, size_t at, const ImportTimeEvent& e) {
    char clock[16];
    // Hour 7 and minute 5 give "0705". The remainder keeps each number to two digits, so that a
    // large value cannot push the minutes out of place.
    std::snprintf(clock, sizeof clock, "%02d%02d", e.hour % 100, e.minute % 100);
    r.Byte(at, static_cast<uint8_t>(e.periodicity)).I32(at + 1, e.weekday).Text(at + 5, 5, clock);
}

bool AllNotGiven(std::initializer_list<uint8_t> values) {
    for (uint8_t v : values)
        if (v != kNotGiven) return false;
    return true;
}

}  // namespace

// A domain starts with 0 in these settings and other nodes start with kNotGiven. As a result,
// several block markers in WriteTopology come out as given for a domain even when its definition
// has no such clause.
ImportTopologyNode::ImportTopologyNode(uint8_t nodeKind) : kind(nodeKind) {
    const uint8_t start = nodeKind == kDomain ? 0 : kNotGiven;
    externalRestart = unifiedLogon = retryMarker = start;
    dllLoadMode = audit = messagingAudit = notificationMode = refreshPolicy = fullAutonomy = start;
    for (uint8_t& a : activity) a = start;
    inputAccess = outputAccess = keepLoaded = fenced = dllV2 = executionUser = executionMode = trusted = start;
    overwrite = start;
}

// Maps a version to the code stored in the records: 3.2.1 gives 4 and 3.5.0 gives 9. Any other
// version, and any combination not listed, gives 0, which is also the code of 3.1.0, so the code
// cannot be turned back into a version with certainty.
uint8_t VersionCode(int32_t version, int32_t release, int32_t level) {
    if (version != 3) return 0;
    static const struct {
        int32_t release, level;
        uint8_t code;
    } kCodes[] = {{1, 0, 0}, {1, 1, 1}, {1, 2, 2}, {2, 0, 3}, {2, 1, 4}, {2, 2, 5}, {3, 0, 6}, {3, 2, 7}, {4, 0, 8}};
    for (const auto& c : kCodes)
        if (c.release == release && c.level == level) return c.code;
    return release == 5 && level == 0 ? 9 : 0;
}

void ImportModel::ReadTopologySection(const CParseNode* section) {
    for (const CParseNode* child = section->firstChild; child; child = child->next) {
        // Productions 324 to 327 map to kinds 0 to 3. Other children are passed over before an id
        // is taken, so they leave no gap in the numbering.
        if (child->production < 324 || child->production > 327) continue;
        auto node = std::make_unique<ImportTopologyNode>(static_cast<uint8_t>(child->production - 324));
        node->id = ++topologyCounter_;
        ReadTopologyClauses(*node, child, serverCounter_);
        topology_.push_back(std::move(node));
    }
}

void ImportModel::ReadServerDefinition(const CParseNode* section) {
    const CParseNode* definition = ChildOf(section, 196);
    // Returning before the counter is raised means that a section without a definition uses up no
    // id.
    if (!definition) return;
    ImportServer s;
    s.id = ++serverCounter_;
    ReadServerClauses(s, definition);
    servers_.push_back(std::move(s));
}

// Linear search for an exact match of kind and name; the first node in list order wins when names
// repeat. An empty name is not special and matches a node without a name, so ResolveTopology
// filters empty names out before calling. The pointer belongs to topology_.
ImportTopologyNode* ImportModel::FindTopology(uint8_t kind, const std::string& name) {
    for (const auto& n : topology_)
        if (n->kind == kind && n->name == name) return n.get();
    return nullptr;
}

// Gives each server a system to belong to, creating the missing part of the chain from domain to
// group to system. New nodes are linked by name only, so this has to run before ResolveTopology,
// which turns those names into ids. Nodes already present are reused, and a second server with the
// same system name finds the system made for the first.
void ImportModel::EnsureServerTopology() {
    for (ImportServer& s : servers_) {
        if (const ImportTopologyNode* system = FindTopology(kSystem, s.systemName)) {
            s.systemId = system->id;
            continue;
        }
        // The lookup is for this fixed name, so a domain under another name is not used and a
        // further domain is created beside it.
        ImportTopologyNode* domain = FindTopology(kDomain, "DOMAIN");
        if (!domain) {
            auto created = std::make_unique<ImportTopologyNode>(kDomain);
            created->id = ++topologyCounter_;
            created->name = "DOMAIN";
            // The raw pointer stays valid after the move: the list takes over ownership, but the
            // node itself stays where it is on the heap, even when the list grows.
            domain = created.get();
            topology_.push_back(std::move(created));
        }
        ImportTopologyNode* group = FindTopology(kGroup, s.groupName);
        if (!group) {
            auto created = std::make_unique<ImportTopologyNode>(kGroup);
            created->id = ++topologyCounter_;
            created->name = s.groupName;
            created->relatedDomain = domain->name;
            group = created.get();
            topology_.push_back(std::move(created));
        }
        auto system = std::make_unique<ImportTopologyNode>(kSystem);
        system->id = ++topologyCounter_;
        system->name = s.systemName;
        system->relatedGroup = group->name;
        // The first system of the list is the default one; the new system when there is none.
        bool found = false;
        // The new system is not in the list yet, so the loop sees just the earlier nodes. It
        // clears the mark on those standing before the first system and stops there, leaving the
        // later ones untouched.
        for (const auto& n : topology_) {
            if (n->kind == kSystem) {
                n->primary = 1;
                found = true;
                break;
            }
            n->primary = 0;
        }
        if (!found) system->primary = 1;
        s.systemId = system->id;
        topology_.push_back(std::move(system));
    }
}

// Turns the names collected while reading into ids. A name that is empty or matches nothing gives
// 0 without any message. It needs all nodes, staff and queue managers to be loaded, and the ids
// must be set before WriteTopology copies them.
void ImportModel::ResolveTopology() {
    const auto idOf = [this](uint8_t kind, const std::string& name) {
        const ImportTopologyNode* n = name.empty() ? nullptr : FindTopology(kind, name);
        return n ? n->id : 0;
    };
    for (const auto& n : topology_) {
        n->relatedDomainId = idOf(kDomain, n->relatedDomain);
        n->parentGroupId = idOf(kGroup, n->parentGroup);
        n->relatedGroupId = idOf(kGroup, n->relatedGroup);
        n->relatedSystemId = idOf(kSystem, n->relatedSystem);
        const ImportStaff* person = n->agentPerson.empty() ? nullptr : FindStaff(1, n->agentPerson);
        n->agentPersonId = person ? person->id : 0;
        // Unlike the ids above, this one and nodeId are assigned just when the name is found, so a
        // failed lookup keeps the value the node already had.
        if (const ImportQueueManager* q = n->queueManagerName.empty() ? nullptr : FindQueueManager(n->queueManagerName))
            n->queueManagerId = q->id;
        if (const ImportNode* node = n->nodeName.empty() ? nullptr : FindNode(n->nodeName)) n->nodeId = node->id;
    }
    // Nodes name their systems and queue managers; queue managers their systems.
    for (const auto& node : nodes_) {
        for (const ImportNameRef& system : node->systems)
            if (ImportTopologyNode* s = FindTopology(kSystem, system.name)) s->nodeId = node->id;
        for (const ImportNameRef& listed : node->queueManagers)
            if (ImportQueueManager* q = FindQueueManager(listed.name)) q->nodeId = node->id;
    }
    for (const ImportQueueManager& q : queueManagers_)
        for (const ImportNameRef& system : q.relatedSystems)
            if (ImportTopologyNode* s = FindTopology(kSystem, system.name)) s->queueManagerId = q.id;
}

// Writes one table 91 record per server definition. systemId comes from EnsureServerTopology, so
// that must have run before. The layout is shared with the settings blocks of WriteTopology, and
// the two writers have to agree on the offsets.
void ImportModel::WriteServers(TableFileDesc* table, ImportLongTexts& texts) const {
    for (const ImportServer& s : servers_) {
        const ImportServerSettings& e = s.settings;
        ImportRecord r(table, 280);
        r.I32(0, s.id).Text(4, kNodeNameField, s.name).Byte(14, s.type).I32(15, s.systemId);
        r.I32(19, texts.OfPair(s.description, s.documentation));
        // An instance count of 0 is written as not given; the marker at 23 and the number at 24 go
        // together.
        r.Byte(23, e.instances == 0 ? kNotGiven : 0).I32(24, e.instances).Byte(28, e.externalControl);
        r.Text(29, kContextField, e.externalControlContext).Byte(132, 0);
        // The slots are not written in their own order: slot 1 goes first, to 133, then slot 0 to
        // 134 and slot 2 to 135. WriteTopology uses the same order.
        r.Byte(133, e.support[1]).Byte(134, e.support[0]).Byte(135, e.support[2]);
        // The last byte, 149, tells the two sorts of table 91 record apart: 0 for a server
        // definition, 1 for a node's settings block.
        r.Byte(146, e.userSupport).Byte(147, e.supportMode).Byte(148, e.platform).Byte(149, 0);
        r.Text(150, kQueueField, s.physicalQueue).Text(200, kQueueField, s.queueManager);
        r.Byte(250, VersionCode(s.version, s.release, s.level)).Byte(251, s.messageFormat);
        r.AppendTo(table);
    }
}

// Writes for each node an audit queue record if it has one, then the node record, then one table
// 91 record per settings block. The ids must have been resolved before. It is not const because it
// draws the numbers of table 92 from the model.
void ImportModel::WriteTopology(TableFileDesc* nodes, TableFileDesc* settings, TableFileDesc* queues,
                                ImportLongTexts& texts) {
    for (const auto& np : topology_) {
        const ImportTopologyNode& n = *np;
        int32_t queueRecord = 0;
        // The queue record comes first because the node record refers to it by number at offset
        // 178. A node without audit clauses keeps 0 there and uses no number.
        if (n.auditQueueFlag) {
            queueRecord = ++table92Counter_;
            ImportRecord q(queues, 110);
            q.I32(0, queueRecord).Text(4, 36, n.auditQueue).Byte(40, 2).Text(46, 36, n.auditQueueManager);
            q.AppendTo(queues);
        }
        const bool domain = n.kind == kDomain;
        // A missing filter is stored as 0 for a domain and as -1 for other nodes, in line with the
        // different starting values of the two.
        const auto filterText = [&](const std::string& text) {
            const int32_t id = texts.Of(text);
            return id != 0 ? id : domain ? 0 : -1;
        };
        ImportRecord r(nodes, 200);
        r.I32(0, n.id).Text(4, kNodeNameField, n.name).Byte(14, n.kind).Byte(15, n.primary);
        // One field holds the superior node, the group if there is one and otherwise the domain. A
        // system with group 7 stores 7; a group that just names domain 1 stores 1.
        r.I32(16, n.relatedGroupId != 0 ? n.relatedGroupId : n.relatedDomainId).I32(20, n.nodeId).I32(24, n.queueManagerId);
        r.I32(28, texts.OfPair(n.description, n.documentation)).I32(32, n.agentPersonId).I32(36, n.systemIdentifier);
        r.Byte(40, VersionCode(n.version, n.release, n.level)).I32(41, n.maximumMessageSize).Byte(45, n.unlimited);
        r.Byte(46, n.dllLoadMode).I32(47, n.maximumDlls).Byte(51, n.maximumTasks == 0 ? kNotGiven : 0).I32(52, n.maximumTasks);
        r.Byte(56, n.inputAccess).Byte(57, n.outputAccess).Byte(58, n.keepLoaded).Byte(59, n.fenced).Byte(60, n.dllV2);
        r.Byte(61, n.executionUser).Byte(62, n.executionMode);
        r.Byte(63, n.systemQualifier.empty() ? kNotGiven : 0).Text(64, kNodeNameField, n.systemQualifier);
        PutTime(r, 74, n.errorRetain);
        PutTime(r, 80, n.sessionCheck);
        PutTime(r, 86, n.sessionExpiration);
        r.Byte(92, n.unifiedLogon).Byte(93, n.overwrite);
        PutTime(r, 94, n.layerRefresh);
        r.Byte(100, n.maximumQuerySize == 0 ? kNotGiven : 0).I32(101, n.maximumQuerySize);
        PutTime(r, 105, n.messageRetain);
        PutTime(r, 111, n.clientExpiration);
        r.Byte(117, n.fullAutonomy).Byte(118, n.audit).Byte(119, n.refreshPolicy).Byte(120, n.notificationMode);
        PutTime(r, 121, n.keepWorkItems);
        PutTime(r, 127, n.keepProcesses);
        for (size_t i = 0; i < 7; ++i) r.Byte(133 + i, n.activity[i]);
        // Set for domains and groups in any case, but for other kinds only when the node is marked
        // as primary.
        r.Byte(140, n.kind == kDomain || n.kind == kGroup || n.primary == 1 ? 1 : 0);
        for (size_t i = 0; i < 4; ++i) r.Byte(141 + i, n.autonomy[i]);
        // Which server types the node gives settings for: 145 execution, 146 scheduling, 147 clean-up,
        // 148 program execution.
        uint8_t serverMarkers[4] = {kNotGiven, kNotGiven, kNotGiven, kNotGiven};
        // Translates a settings type into its place among the markers: a block of type 0 clears
        // marker 2, which lands in byte 147. Types above 3 are kept away from the table by the
        // check below.
        static const size_t kMarkerOfType[] = {2, 0, 1, 3};  // type 0 clean-up, 1 execution, 2 scheduling, 3 program execution
        for (const ImportServerSettings& s : n.servers)
            if (s.type <= 3) serverMarkers[kMarkerOfType[s.type]] = 0;
        for (size_t i = 0; i < 4; ++i) r.Byte(145 + i, serverMarkers[i]);
        // The export reads the whole operation block under 149: it is not given only when none of its
        // clauses is (the operation fields of 157 included), or the given ones would be lost.
        const bool operationFields = n.maximumQuerySize != 0 || n.retryGiven || n.messageRetain.marker != kNotGiven ||
                                     n.clientExpiration.marker != kNotGiven || n.layerRefresh.marker != kNotGiven;
        r.Byte(149, n.systemQualifier.empty() && n.errorRetain.marker == kNotGiven && !operationFields ? kNotGiven : 0);
        // From here on each byte sums up a block: it is not given when all the settings listed are
        // not given, and one given setting is enough for 0. A domain's unifiedLogon starts at 0,
        // so byte 150 is 0 for a domain even without session clauses.
        r.Byte(150, AllNotGiven({n.sessionCheck.marker, n.sessionExpiration.marker, n.unifiedLogon}) ? kNotGiven : 0);
        r.Byte(151, AllNotGiven({serverMarkers[0], serverMarkers[1], serverMarkers[2], serverMarkers[3]}) ? kNotGiven : 0);
        r.Byte(152, n.dllLoadMode == kNotGiven ? kNotGiven : 0);
        r.Byte(153, AllNotGiven({n.keepWorkItems.marker, n.keepProcesses.marker, n.fullAutonomy, n.audit, n.refreshPolicy,
                                 n.notificationMode})
                        ? kNotGiven
                        : 0);
        r.Byte(154, AllNotGiven({n.activity[0], n.activity[1], n.activity[2], n.activity[3], n.activity[4], n.activity[5],
                                 n.activity[6]})
                        ? kNotGiven
                        : 0);
        r.Byte(155, AllNotGiven({n.inputAccess, n.outputAccess, n.keepLoaded, n.fenced, n.dllV2, n.executionUser,
                                 n.executionMode})
                        ? kNotGiven
                        : 0);
        r.Byte(156, n.overwrite == kNotGiven ? kNotGiven : 0);
        // The conditional has type int, and a braced list of uint8_t does not accept a narrowing
        // conversion from a value unknown at compile time, hence the cast.
        r.Byte(157, AllNotGiven({static_cast<uint8_t>(n.maximumQuerySize == 0 ? kNotGiven : 0), n.messageRetain.marker,
                                 n.clientExpiration.marker, n.retryMarker, n.layerRefresh.marker})
                        ? kNotGiven
                        : 0);
        r.Byte(158, n.trusted).Byte(159, n.retryMarker).I32(160, n.retryLimit).Byte(164, n.externalRestart);
        r.I32(165, texts.Of(n.externalRestartContext)).Byte(169, n.messagingAudit);
        r.I32(170, filterText(n.messagingAuditFilter)).I32(174, filterText(n.auditFilter));
        r.I32(178, queueRecord).I32(182, texts.Of(n.auditTopic));
        r.AppendTo(nodes);
        // Indexed by settings type, so the order must follow the numbers set in
        // ReadServerSettings. Settings blocks have no name of their own; a type above 3 gets an
        // empty one.
        static const char* const kSettingsNames[] = {"CLEANSVR", "EXECSRV", "SCHEDSVR", "PESERVER"};
        for (const ImportServerSettings& s : n.servers) {
            ImportRecord w(settings, 280);
            // Offset 15 holds the id of the node that owns the block, whichever kind it is, where
            // a server definition stores its system's id.
            w.I32(0, s.id).Text(4, kNodeNameField, s.type <= 3 ? kSettingsNames[s.type] : "").Byte(14, s.type).I32(15, n.id);
            w.I32(19, 0).Byte(23, s.instances == 0 ? kNotGiven : 0).I32(24, s.instances).Byte(28, s.externalControl);
            w.Text(29, kContextField, s.externalControlContext);
            PutTime(w, 65, s.checkInterval);
            w.Byte(71, s.startMode);
            PutEvent(w, 72, s.startTime);
            PutEvent(w, 82, s.stopTime);
            // Each threshold has a marker byte in front of its number. A threshold of 0 is written
            // as not given, so a 0 in the definition and a missing clause produce the same record.
            w.Byte(92, s.immediateCleanUp).Byte(93, s.navigationThreshold == 0 ? kNotGiven : 0).I32(94, s.navigationThreshold);
            w.Byte(98, s.deleteThreshold == 0 ? kNotGiven : 0).I32(99, s.deleteThreshold);
            w.Byte(103, s.createThreshold == 0 ? kNotGiven : 0).I32(104, s.createThreshold);
            PutTime(w, 108, s.notificationCheckInterval);
            PutTime(w, 120, s.cleanUpTime);
            PutTime(w, 126, s.cleanUpDelay);
            // This marker depends on whether the list was present at all, whereas WriteServers
            // stores a fixed 0 at the same offset.
            w.Byte(132, s.supportGiven ? 0 : kNotGiven).Byte(133, s.support[1]).Byte(134, s.support[0]).Byte(135, s.support[2]);
            w.Byte(136, s.value136).I32(137, s.number137).Byte(141, s.value141).I32(142, s.maximumTasks);
            w.Byte(146, s.userSupport).Byte(147, s.supportMode).Byte(148, s.platform).Byte(149, 1);
            w.AppendTo(settings);
        }
    }
}
