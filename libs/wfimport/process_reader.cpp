// Reading process definitions, their activities, blocks and connectors from the parse tree into the
// import model's processes.
#include "libs/wfimport/import_process.h"

#include "libs/wfimport/import_text.h"
#include "shared/recordfiles/process_table_file.h"

#include <algorithm>

namespace {


// Settings of productions 514 to 529 into a process.
void ReadSettings(ImportProcess& p, const CParseNode* holder) {
    for (const CParseNode* s = holder->firstChild; s; s = s->next) {
        const int32_t n = s->production;
        if (n >= 502 && n <= 509) {
            static const uint8_t kAudit[] = {1, 0, 2, 3};
            p.audit = kAudit[(n - 502) % 4];
        } else if (n >= 510 && n <= 513) {
            static const uint8_t kAudit[] = {1, 0, 2, 3};
            p.auditToMessaging = kAudit[n - 510];
        } else if (n == 514 || n == 515) {
            p.notificationMode = static_cast<uint8_t>(n - 514);
        } else if (n == 516 || n == 517) {
            p.refreshPolicy = static_cast<uint8_t>(n - 516);
        } else if (n == 518 || n == 519) {
            p.keepDurations[n - 518] = FoldedTime(s);
        } else if (n == 520) {
            for (const CParseNode* a = s->firstChild; a; a = a->next) {
                if (a->production == 521) p.fullAutonomy = 1;
                else if (a->production == 522) p.fullAutonomy = 0;
                else if (a->production == 523) {
                    p.fullAutonomy = 0;
                    for (const CParseNode* w = a->firstChild; w; w = w->next)
                        if (w->production >= 526 && w->production <= 529) p.autonomy[w->production - 526] = 1;
                }
            }
        }
    }
}

void ReadOnOff(ImportOnOffSettings& settings, const CParseNode* holder) {
    for (const CParseNode* s = holder->firstChild; s; s = s->next) {
        const int32_t n = s->production;
        if (n >= 532 && n <= 539) settings.values[(n - 532) / 2] = (n % 2 == 0) ? 1 : 0;
        else if (n >= 542 && n <= 547) settings.values[4 + (n - 542) / 2] = (n % 2 == 0) ? 1 : 0;
        else if (n == 550 || n == 551) settings.filters[n - 550] = TrimmedText(FirstChildText(s));
    }
}

void ReadActivityHeader(ImportActivity& a, const CParseNode* header) {
    for (const CParseNode* c = header->firstChild; c; c = c->next) {
        if (c->production == 710) {
            a.inputStructure = NameOf(ChildOf(c, 712));
            a.outputStructure = NameOf(ChildOf(c, 714));
        } else if (c->production == kKvlTokenIdentifierName || c->production == kKvlTokenStringName) {
            a.name = LeafText(c);
        }
    }
}

void ReadStaffAssignment(ImportActivity& a, const CParseNode* node) {
    static const struct {
        int32_t production;
        int32_t kind;
    } kKinds[] = {{810, 10}, {811, 1}, {812, 1}, {818, 2}, {830, 3}, {831, 3}, {832, 3}, {833, 3},
                  {841, 4},  {851, 5}, {859, 6}, {860, 7}, {863, 8}};
    int32_t kind = 0;
    for (const auto& k : kKinds)
        if (k.production == node->production) kind = k.kind;
    if (kind == 0) return;
    auto s = std::make_unique<ImportStaffAssignment>(kind);
    const int32_t p = node->production;
    if (p == 812 || p == 831 || p == 833) s->takenFromMember = 1;
    if (p == 832 || p == 833) s->manager = 1;
    for (const CParseNode* c = node->firstChild; c; c = c->next) {
        switch (c->production) {
        case 814:
            s->name = NameOf(ChildOf(c, 815));
            if (ChildOf(c, 817)) s->notWritten = 1;
            break;
        case 819: s->mode = 1; s->name = NameOf(c); break;
        case 820: s->mode = 1; s->takenFromMember = 1; s->name = NameOf(c); break;
        case 821:
        case 822:
        case 823:
        case 824: {
            s->mode = 2;
            const bool members = c->production >= 823;
            if (members) s->takenFromMember = 1;
            if (const CParseNode* list = ChildOf(c, 826))
                for (const CParseNode* r = list->firstChild; r; r = r->next)
                    if (r->production == 827) (members ? s->roleMembers : s->roles).push_back({0, NameOf(r)});
            break;
        }
        case 829: s->notWritten = 1; break;
        case 834:
            for (const CParseNode* o = c->firstChild; o; o = o->next) {
                if (o->production == 836) s->organisationScope = 1;
                else if (o->production == 837) s->organisationScope = 2;
                else if (o->production == 838) s->organisationScope = 0;
                else if (o->production == 840) s->notWritten = 1;
            }
            s->name = NameOf(c);
            break;
        case 842:
            for (const CParseNode* l = c->firstChild; l; l = l->next) {
                if (l->production == 845) s->lowestLevel = ClauseNumber(l);
                else if (l->production == 846) { s->lowestFromMember = 1; s->takenFromMember = 1; s->name = NameOf(l); }
                else if (l->production == 847) s->highestLevel = ClauseNumber(l);
                else if (l->production == 848) { s->highestFromMember = 1; s->secondPath = NameOf(l); }
            }
            break;
        case 850:
        case 858: s->notWritten = 1; break;
        case 852: s->starterVariant = 1; break;
        case 853: s->starterVariant = 2; break;
        case 854:
        case 855: s->starterVariant = 3; break;
        case 856: s->name = NameOf(c); break;
        case 861: s->starterKind = 1; break;
        case 862: s->starterKind = 2; break;
        default: break;
        }
    }
    a.staff.push_back(std::move(s));
}

void ReadNotification(ImportActivity& a, const CParseNode* clause) {
    for (const CParseNode* c = clause->firstChild; c; c = c->next) {
        switch (c->production) {
        case 776: a.notificationRecipient = 1; break;
        case 777: a.notificationRecipient = 2; break;
        case 778: a.notificationRecipient = 3; break;
        case 779: a.notificationRecipient = 5; a.notificationName = NameOf(c); break;
        case 780: a.notificationRecipient = 4; a.notificationName = NameOf(c); break;
        case 781: a.notificationRecipient = 6; break;
        case 784: a.duration = FoldedTime(c); break;
        case 785: a.durationFromMember = 1; a.durationPath = NameOf(c); break;
        default: break;
        }
    }
}

}  // namespace

ImportActivity* ImportProcess::FindActivity(const std::string& activityName) const {
    // Activities are only added at the end, fully read; a list that lost some is indexed anew.
    if (index_.activities > activities.size()) {
        index_.activities = 0;
        index_.activityByName.clear();
    }
    for (; index_.activities < activities.size(); ++index_.activities)
        index_.activityByName.try_emplace(activities[index_.activities]->name, activities[index_.activities].get());
    const auto found = index_.activityByName.find(activityName);
    return found == index_.activityByName.end() ? nullptr : found->second;
}

class ProcessReader {
public:
    ProcessReader(ImportModel& model) : model_(model) {}

    void ReadBody(ImportProcess& p, const CParseNode* body) {
        for (const CParseNode* item = body->firstChild; item; item = item->next) {
            switch (item->production) {
            case 702:
                for (const CParseNode* a = item->firstChild; a; a = a->next)
                    if (a->production == 704) ReadActivity(p, a);
                break;
            case 703:
                for (const CParseNode* b = item->firstChild; b; b = b->next)
                    if (b->production == 705) ReadBlock(p, b);
                break;
            case 864: ReadControlConnector(p, item); break;
            case 894: ReadDataConnector(p, item); break;
            default: break;
            }
        }
    }

    void ReadProcessClauses(ImportProcess& p, const CParseNode* list) {
        for (const CParseNode* c = list->firstChild; c; c = c->next) {
            switch (c->production) {
            case 644: ReadProcessClauses(p, c); break;
            case 647: ReadSettings(p, c); break;
            case 648: ReadOnOff(p.settings, c); break;
            case 650: p.description = FirstChildText(c); break;
            case 651: p.category = NameOf(c); break;
            case 656: p.administrator = NameOf(c); break;
            case 658: p.documentation = FirstChildText(c); break;
            case 660: p.organisation = NameOf(c); break;
            case 662: p.role = NameOf(c); break;
            case 652: p.promptAtStart = 1; break;
            case 655: p.terminateOnError = 1; break;
            case 691: p.staffInherited = 1; break;
            case 692: p.dataFromInput = 1; break;
            case 693:
                for (const CParseNode* n = c->firstChild; n; n = n->next)
                    if (n->production >= 698 && n->production <= 700) {
                        p.notificationNumber = ClauseNumber(n);
                        p.notificationUnit = n->production - 697;
                    }
                break;
            case 694:
                for (const CParseNode* n = c->firstChild; n; n = n->next) {
                    if (n->production == 696) {
                        p.notificationDuration = FoldedTime(n);
                        p.noNotification = 0;
                    } else if (n->production == kKvlTokenStringName) {
                        p.notificationPath = LeafText(n);
                        p.notificationMember = 1;
                        p.noNotification = 0;
                    }
                }
                break;
            case 664: ReadInitialValues(c, p.inputValues); break;
            case 668: ReadInitialValues(c, p.outputValues); break;
            case 672:
                for (const CParseNode* g = c->firstChild; g; g = g->next) {
                    if (g->production == 679) ReadInitialValues(g, p.globalValues);
                    if (g->production == 678) ReadIndex(p, g);
                    if (g->production != 673 && g->production != 675) continue;
                    for (const CParseNode* h = g->firstChild; h; h = h->next) {
                        if (h->production == kKvlTokenIdentifierName || h->production == kKvlTokenStringName)
                            p.globalStructure = LeafText(h);
                        else if (h->production == 676) p.globalQueries = 0;
                        else if (h->production == 677) p.globalTable = FirstChildText(h);
                    }
                }
                break;
            default: break;
            }
        }
    }

    void ReadActivity(ImportProcess& p, const CParseNode* node) {
        auto activity = std::make_unique<ImportActivity>();
        ImportActivity& a = *activity;
        a.owner = &p;
        a.number = ++p.activityCounter;
        for (const CParseNode* c = node->firstChild; c; c = c->next) {
            if (c->production == 706 || c->production == 707) {
                a.kind = c->production == 706 ? 1 : 2;
                ReadActivityHeader(a, c);
            } else if (c->production == 718) {
                ReadActivityClauses(a, c);
            }
        }
        // A process activity names its process, also one taken from a member (its own name).
        if (a.kind == 2) model_.ReferenceProcess({a.processName, a.inputStructure, a.outputStructure});
        p.activities.push_back(std::move(activity));
    }

    void ReadBlock(ImportProcess& p, const CParseNode* node) {
        auto activity = std::make_unique<ImportActivity>();
        ImportActivity& a = *activity;
        a.owner = &p;
        a.number = ++p.activityCounter;
        const CParseNode* body = nullptr;
        for (const CParseNode* c = node->firstChild; c; c = c->next) {
            if (c->production == 708) {
                a.kind = 3;
                a.blockProcess = model_.NewProcess();
                a.blockProcess->block = 1;
                ReadActivityHeader(a, c);
            } else if (c->production == 715 || c->production == 716) {
                body = c->next;
                // The block's own clauses come with its body; read them before the block is listed.
                if (body && body->production == 719)
                    if (const CParseNode* clauses = ChildOf(body, 718)) ReadActivityClauses(a, clauses);
                ImportProcess* b = a.blockProcess;
                if (!b) continue;
                b->name = a.name;
                b->inputStructure = a.inputStructure;
                b->outputStructure = a.outputStructure;
                b->description = a.description;
                b->documentation = a.documentation;
                b->enclosing = &p;
                model_.AppendProcess(b);
            } else if (c->production == 719 && a.blockProcess) {
                if (const CParseNode* items = ChildOf(c, 646)) ReadBody(*a.blockProcess, items);
            }
        }
        if (a.blockProcess) model_.setCurrentProcess(&p);
        p.activities.push_back(std::move(activity));
    }

    // The items of an initial-value list: each a member path and its value, in file order.
    static void ReadInitialValues(const CParseNode* list, std::vector<ImportInitialValue>& values) {
        for (const CParseNode* item = list->firstChild; item; item = item->next)
            for (const CParseNode* pair = item->firstChild; pair; pair = pair->next) {
                ImportInitialValue value;
                value.path = FirstChildText(pair);
                if (const CParseNode* text = ChildOf(pair, list->production == 679 ? 690 : 792)) value.value = FirstChildText(text);
                values.push_back(value);
            }
    }

    // An index of the global container: its name and member paths.
    static void ReadIndex(ImportProcess& p, const CParseNode* node) {
        ImportIndex index;
        if (const CParseNode* parts = ChildOf(node, 681)) {
            if (const CParseNode* name = ChildOf(parts, 682)) index.name = FirstChildText(name);
            if (const CParseNode* members = ChildOf(parts, 685))
                for (const CParseNode* m = members->firstChild; m; m = m->next)
                    if (m->production == 686) index.members.push_back(FirstChildText(m));
        }
        p.indexes.push_back(index);
    }

    void ReadActivityClauses(ImportActivity& a, const CParseNode* list) {
        for (const CParseNode* c = list->firstChild; c; c = c->next) {
            switch (c->production) {
            case 718: ReadActivityClauses(a, c); break;
            case 724: a.description = FirstChildText(c); break;
            case 761: a.documentation = FirstChildText(c); break;
            case 788: ReadInitialValues(c, a.inputValues); break;
            case 793: ReadInitialValues(c, a.outputValues); break;
            case 725:
                a.programName = NameOf(c);
                if (a.name == "TWCINTERNALNOOP") a.skip = 1;
                break;
            case 729: a.processFromMember = 0; a.processName = NameOf(c); break;
            case 730: {
                a.processFromMember = 1;
                a.processMemberPath = NameOf(c);
                a.processName = a.name;
                ImportProcess* taken = model_.NewProcess();
                taken->name = a.name;
                model_.AppendProcess(taken);
                model_.setCurrentProcess(a.owner);
                break;
            }
            case 727:
            case 741:
            case 732: a.unitKind = 0; a.unitName = NameOf(c); break;
            case 728:
            case 742:
            case 733: a.unitKind = 1; a.unitName = NameOf(c); break;
            case 734:
                if (const CParseNode* person = ChildOf(c, 736)) a.remoteStarter = NameOf(person);
                if (ChildOf(c, 738)) a.remoteStarterSource = 1;
                break;
            case 739: a.synchronisation = 1; break;
            case 740: a.synchronisation = 0; break;
            case 743:
                if (const CParseNode* names = ChildOf(c, 745))
                    for (const CParseNode* n = names->firstChild; n; n = n->next)
                        if (n->production == 746) a.supportTools.push_back({0, NameOf(n)});
                break;
            case 747:
                for (const CParseNode* m = c->firstChild; m; m = m->next) {
                    if (m->production < 748 || m->production > 750) continue;
                    a.startMode = m->production == 750 ? 1 : 0;
                    if (ChildOf(m, 752)) a.startCondition = 1;
                    if (ChildOf(m, 753)) a.startCondition = 2;
                }
                break;
            case 754:
                for (const CParseNode* m = c->firstChild; m; m = m->next) {
                    if (m->production < 755 || m->production > 757) continue;
                    a.exitMode = m->production == 757 ? 1 : 0;
                    if (const CParseNode* condition = ChildOf(m, 759)) a.exitCondition = FirstChildText(condition);
                }
                break;
            case 782: ReadNotification(a, c); break;
            case 787:
                for (const CParseNode* n = c->firstChild; n; n = n->next) {
                    if (n->production == 784) {
                        a.secondDuration = FoldedTime(n);
                        a.secondGiven = true;
                    } else if (n->production == 785) {
                        a.secondFromMember = 1;
                        a.secondPath = NameOf(n);
                    }
                }
                break;
            case 804:
                for (const CParseNode* n = c->firstChild; n; n = n->next) {
                    if (n->production == 805) {
                        a.expirationKind = 2;
                        a.expiration = FoldedTime(n);
                    } else if (n->production == 806) {
                        a.expirationKind = 1;
                        a.expirationPath = NameOf(n);
                    }
                }
                break;
            case 797:
                for (const CParseNode* g = c->firstChild; g; g = g->next) {
                    if (g->production != 798) continue;
                    for (const CParseNode* n = g->firstChild; n; n = n->next) {
                        if (n->production == 799) a.priority = 0;
                        else if (n->production == 800) a.priority = ClauseNumber(n);
                        else if (n->production == 802) a.prioritySource = 2;
                        else if (n->production == 803) {
                            a.prioritySource = 1;
                            a.priorityPath = NameOf(n);
                        }
                    }
                }
                break;
            case 807:
                for (const CParseNode* list808 = c->firstChild; list808; list808 = list808->next)
                    if (list808->production == 808)
                        for (const CParseNode* s = list808->firstChild; s; s = s->next) ReadStaffAssignment(a, s);
                break;
            case 726: ReadOnOff(a.settings, c); break;
            default: break;
            }
        }
    }

    void ReadControlConnector(ImportProcess& p, const CParseNode* node) {
        std::unique_ptr<ImportControlConnector> current;
        for (const CParseNode* c = node->firstChild; c; c = c->next) {
            if (c->production == 865) {
                if (current) p.controlConnectors.push_back(std::move(current));
                current = std::make_unique<ImportControlConnector>();
                current->owner = &p;
                if (const CParseNode* link = ChildOf(c, 868)) current->linkText = FirstChildText(link);
                if (const CParseNode* first = ChildOf(c, 869)) current->firstText = FirstChildText(first);
            } else if (c->production == 870 && current) {
                for (const CParseNode* b = c->firstChild; b; b = b->next) {
                    if (b->production == 871) {
                        current->source = NameOf(ChildOf(b, 872));
                        current->target = NameOf(ChildOf(b, 875));
                    } else if (b->production == 886) {
                        if (const CParseNode* text = ChildOf(b, 888)) {
                            current->condition = FirstChildText(text);
                            current->hasCondition = 1;
                        }
                    } else if (b->production == 887) {
                        current->otherwise = 1;
                    }
                }
            }
        }
        if (current) p.controlConnectors.push_back(std::move(current));
    }

    void ReadDataConnector(ImportProcess& p, const CParseNode* node) {
        std::unique_ptr<ImportDataConnector> current;
        for (const CParseNode* c = node->firstChild; c; c = c->next) {
            if (c->production == 895) {
                if (current) p.dataConnectors.push_back(std::move(current));
                current = std::make_unique<ImportDataConnector>();
                current->owner = &p;
            } else if (c->production == 899 && current) {
                ReadDataClauses(*current, c);
            }
        }
        if (current) p.dataConnectors.push_back(std::move(current));
    }

    void ReadDataClauses(ImportDataConnector& d, const CParseNode* list) {
        for (const CParseNode* c = list->firstChild; c; c = c->next) {
            switch (c->production) {
            case 899: ReadDataClauses(d, c); break;
            case 900:
            case 920:
                for (const CParseNode* e = c->production == 900 ? c->firstChild : c; e; e = c->production == 900 ? e->next : nullptr) {
                    if (e->production != 920) continue;
                    ImportMappingPair pair;
                    if (const CParseNode* from = ChildOf(e, 921)) pair.source = NameOf(ChildOf(from, 924));
                    if (const CParseNode* to = ChildOf(e, 925)) {
                        pair.target = NameOf(ChildOf(to, 928));
                        d.mappings.push_back(pair);
                    }
                }
                break;
            case 901:
                for (const CParseNode* e = c->firstChild; e; e = e->next) {
                    if (e->production == 904 || e->production == 905) {
                        d.designation = e->production == 904 ? 2 : 1;
                        d.source = NameOf(e);
                    } else if (e->production == 906) {
                        ReadEnds(d, e);
                    }
                }
                break;
            default: break;
            }
        }
    }

    void ReadEnds(ImportDataConnector& d, const CParseNode* ends) {
        for (const CParseNode* side = ends->firstChild; side; side = side->next) {
            for (const CParseNode* e = side->firstChild; e; e = e->next) {
                switch (e->production) {
                case 909: d.source = NameOf(e); break;
                case 910: d.sourceByIndex = 1; d.sourceIndex = ClauseNumber(e); break;
                case 911: d.sourceByIndex = 1; break;
                case 915: d.target = NameOf(e); break;
                case 916: d.targetByIndex = 1; d.targetIndex = ClauseNumber(e); break;
                case 917: d.targetByIndex = 1; break;
                case 918: d.targetByIndex = 1; d.targetIndex = ClauseNumber(e); d.globalTarget = 1; break;
                case 919: d.globalTarget = 1; break;
                default: break;
                }
            }
        }
    }

private:
    ImportModel& model_;
};

ImportProcess::ImportProcess(int32_t number) : number(number) {}
ImportProcess::~ImportProcess() = default;

ImportModel::ImportModel() = default;
ImportModel::~ImportModel() = default;
ImportModel::ImportModel(ImportModel&&) noexcept = default;
ImportModel& ImportModel::operator=(ImportModel&&) noexcept = default;

ImportProcess* ImportModel::NewProcess() {
    processStore_.push_back(std::make_unique<ImportProcess>(++processCounter_));
    current_ = processStore_.back().get();
    return current_;
}

void ImportModel::AppendProcess(ImportProcess* process) {
    process->sameNameCount = CountProcessesNamed(process->name);
    ListProcess(process);
}

void ImportModel::ListProcess(ImportProcess* process) {
    processList_.push_back(process);
    ProcessesNamed& named = processesNamed_[process->name];
    ++named.count;
    if (!named.first) named.first = process;
    if (!named.firstUnflagged && !process->block) named.firstUnflagged = process;
}

int32_t ImportModel::CountProcessesNamed(const std::string& name) const {
    const auto found = processesNamed_.find(name);
    return found == processesNamed_.end() ? 0 : found->second.count;
}

ImportProcess* ImportModel::FindProcess(const std::string& name) const {
    const auto found = processesNamed_.find(name);
    return found == processesNamed_.end() ? nullptr : found->second.first;
}

ImportProcess* ImportModel::FindUnflaggedProcess(const std::string& name) const {
    const auto found = processesNamed_.find(name);
    return found == processesNamed_.end() ? nullptr : found->second.firstUnflagged;
}

void ImportModel::ReferenceProcess(const ProcessReference& reference) {
    if (referencedNames_.insert(reference.name).second) references_.push_back(reference);
}

void ImportModel::AddReferencedProcesses() {
    for (const ProcessReference& r : references_) {
        if (FindUnflaggedProcess(r.name)) continue;
        ImportProcess* p = NewProcess();
        p->name = r.name;
        p->inputStructure = r.inputStructure;
        p->outputStructure = r.outputStructure;
        ListProcess(p);  // a referenced process keeps the same-name count 0
    }
}

ImportProcess* ImportModel::ReadProcessDefinition(const CParseNode* section) {
    const CParseNode* definition = ChildOf(section, 632);
    if (!definition) return nullptr;
    ImportProcess* p = NewProcess();
    ProcessReader reader(*this);
    for (const CParseNode* c = definition->firstChild; c; c = c->next) {
        if (c->production == 633) {
            p->name = NameOf(c);
            if (const CParseNode* structures = ChildOf(c, 635)) {
                p->inputStructure = NameOf(ChildOf(structures, 637));
                p->outputStructure = NameOf(ChildOf(structures, 639));
            }
        } else if (c->production == 642) {
            for (const CParseNode* b = c->firstChild; b; b = b->next) {
                if (b->production == 644) reader.ReadProcessClauses(*p, b);
                else if (b->production == 646) reader.ReadBody(*p, b);
            }
        }
    }
    AppendProcess(p);
    return p;
}
