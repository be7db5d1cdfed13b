// The staff section (persons, roles, organisations, process categories, levels) and the queue
// managers of a KVL file: read from the parse tree, updates merged into their definitions, names
// resolved to ids, and written as records of the organisation.
#include "libs/wfimport/import_model.h"

#include "libs/wfimport/import_long_text.h"
#include "libs/wfimport/import_records.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kPerson = 1, kRole = 2, kOrganisation = 3, kLevel = 4, kCategory = 5;
constexpr size_t kNameField = 36;
constexpr int32_t kNoColour = 0xFFFFFF;

bool IsName(const CParseNode* n) { return n->production == kKvlTokenIdentifierName || n->production == kKvlTokenStringName; }

void AddNameOnce(std::vector<ImportNameRef>& names, const std::string& name) {
    for (const ImportNameRef& n : names)
        if (n.name == name) return;
    names.push_back({0, name});
}

// Person clauses, read recursively through the clause lists in file order.
void ReadPersonClauses(ImportStaff& p, const CParseNode* node) {
    for (const CParseNode* c = node->firstChild; c; c = c->next) {
        switch (c->production) {
        case 228: p.name = NameOf(c); break;
        case 233: p.description = FirstChildText(c); break;
        case 235: p.personIdText = FirstChildText(c); break;
        case 236: p.firstName = FirstChildText(c); break;
        case 237: p.middleName = FirstChildText(c); break;
        case 238: p.lastName = FirstChildText(c); break;
        case 239: p.phone = FirstChildText(c); break;
        case 240: p.secondPhone = FirstChildText(c); break;
        case 242: p.substitute = NameOf(c); break;
        case 246: p.listMode = 1, ReadPersonClauses(p, c); break;
        case 247: p.listMode = 2, ReadPersonClauses(p, c); break;
        case 248: p.listMode = 0, ReadPersonClauses(p, c); break;
        case 251: p.staffAuthority = 1; break;
        case 252:
        case 253: p.processAuthority = 1; break;
        case 254: p.topologyAuthority = 1; break;
        case 255: p.authorisationAuthority = 1; break;
        case 256: p.operationAuthority = 1; break;
        case 257:
        case 259:
        case 263: p.listMode = 3, ReadPersonClauses(p, c); break;
        case 258: p.allCategories = 1; break;
        case 261:
            if (p.currentCategory >= 0) p.categories[static_cast<size_t>(p.currentCategory)].administrator = 1;
            else p.allCategoriesAdministrator = 1;
            break;
        case 264:
        case 265:
        case 268:
        case 270: p.listMode = 4, ReadPersonClauses(p, c); break;
        case 267: p.allWorkLists = 1; break;
        case 272:
        case 273: p.absent = 1; break;
        case 275: p.groupName = NameOf(c); break;
        case 276: p.systemName = NameOf(c); break;
        case 277: p.password = FirstChildText(c); break;
        case 278: p.resetAbsent = 1; break;
        case 227:
        case 232:
        case 241:
        case 243:
        case 245: ReadPersonClauses(p, c); break;
        case kKvlTokenNumber: p.level = LeafNumber(c); break;
        case kKvlTokenIdentifierName:
        case kKvlTokenStringName: {
            const std::string name = LeafText(c);
            if (p.listMode == 1) p.roles.push_back({0, name});
            else if (p.listMode == 2) p.organisationName = name;
            else if (p.listMode == 3) {
                p.categories.push_back({0, name, 0});
                p.currentCategory = static_cast<int32_t>(p.categories.size()) - 1;
            } else if (p.listMode == 4) {
                p.workLists.push_back({0, name});
            }
            break;
        }
        default: break;
        }
    }
}

void ReadMemberNames(std::vector<ImportNameRef>& members, const CParseNode* node) {
    for (const CParseNode* c = node->firstChild; c; c = c->next) {
        if (IsName(c)) members.push_back({0, LeafText(c)});
        else ReadMemberNames(members, c);
    }
}

void ReadRoleClauses(ImportStaff& r, const CParseNode* node) {
    for (const CParseNode* c = node->firstChild; c; c = c->next) {
        switch (c->production) {
        case 281: r.name = NameOf(c); break;
        case 286: r.description = FirstChildText(c); break;
        case 290: r.leader = NameOf(c); break;
        case 291:
        case 292:
        case 294: ReadMemberNames(r.members, c); break;
        case 280:
        case 285:
        case 287:
        case 289: ReadRoleClauses(r, c); break;
        case kKvlTokenIdentifierName:
        case kKvlTokenStringName: r.members.push_back({0, LeafText(c)}); break;
        default: break;
        }
    }
}

void ReadOrganisationClauses(ImportStaff& o, const CParseNode* node) {
    for (const CParseNode* c = node->firstChild; c; c = c->next) {
        switch (c->production) {
        case 296: o.name = NameOf(c); break;
        case 301: o.description = FirstChildText(c); break;
        case 302: o.listMode = 1, ReadOrganisationClauses(o, c); break;
        case 303: o.listMode = 2, ReadOrganisationClauses(o, c); break;
        case 292:
        case 304:
        case 305:
        case 307: o.listMode = 3, ReadOrganisationClauses(o, c); break;
        case 295:
        case 300: ReadOrganisationClauses(o, c); break;
        case kKvlTokenIdentifierName:
        case kKvlTokenStringName:
            if (o.listMode == 1) o.leader = LeafText(c);
            else if (o.listMode == 2) o.parentName = LeafText(c);
            else if (o.listMode == 3) o.members.push_back({0, LeafText(c)});
            break;
        default: break;
        }
    }
}

void ReadSimpleClauses(ImportStaff& s, const CParseNode* node) {
    for (const CParseNode* c = node->firstChild; c; c = c->next) {
        switch (c->production) {
        case 309: s.name = NameOf(c); break;
        case 314:
        case 322: s.description = FirstChildText(c); break;
        case 315: s.secondText = FirstChildText(c); break;
        case 323: s.name = FirstChildText(c); break;
        case 317: s.id = ClauseNumber(c); break;
        case 308:
        case 313:
        case 316:
        case 321: ReadSimpleClauses(s, c); break;
        default: break;
        }
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper >= 'A' && upper <= 'F' ? upper - 'A' + 10 : 0;
}

// A password beginning with "%" is hexadecimal: digit pairs give the bytes (other characters count as
// 0, further "%" are skipped), at most as many as the field holds before its terminator.
std::string DecodedPassword(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != '%') digits += static_cast<char>(HexDigit(c));
    std::string bytes;
    for (size_t i = 0; i + 1 < digits.size() && bytes.size() < kNameField - 1; i += 2)
        bytes += static_cast<char>(digits[i] * 16 + digits[i + 1]);
    return bytes;
}

}  // namespace

void ImportModel::ReadStaffSection(const CParseNode* section) {
    for (const CParseNode* child = section->firstChild; child; child = child->next) {
        ImportStaff s;
        switch (child->production) {
        case 222:
            s.kind = kPerson;
            s.id = ++personCounter_;
            ReadPersonClauses(s, child);
            break;
        case 223:
            s.kind = kRole;
            s.id = NextStaffId(kRole);
            ReadRoleClauses(s, child);
            break;
        case 224:
            s.kind = kCategory;
            s.id = NextStaffId(kCategory);
            ReadSimpleClauses(s, child);
            break;
        case 225:
            s.kind = kOrganisation;
            s.id = NextStaffId(kOrganisation);
            ReadOrganisationClauses(s, child);
            break;
        case 226:
            s.kind = kLevel;
            ReadSimpleClauses(s, child);
            break;
        default: continue;
        }
        if (s.kind <= kOrganisation && updateMode_ == 1) s.updateMark = 1;
        staff_.push_back(std::move(s));
        const ImportStaff& read = staff_.back();
        if (read.kind == kRole) {
            // Each member holds the role once.
            const std::string role = read.name;
            const std::vector<ImportNameRef> members = read.members;
            for (const ImportNameRef& m : members)
                if (ImportStaff* p = FindStaff(kPerson, m.name)) AddNameOnce(p->roles, role);
        } else if (read.kind == kOrganisation) {
            for (const ImportNameRef& m : read.members)
                if (ImportStaff* p = FindStaff(kPerson, m.name)) p->organisationName = read.name;
        }
    }
}

void ImportModel::ReadQueueManagerSection(const CParseNode* section) {
    const CParseNode* definition = ChildOf(section, 572);
    if (!definition) return;
    ImportQueueManager q;
    q.id = ++table92Counter_;
    q.name = NameOf(ChildOf(definition, 573));
    std::vector<const CParseNode*> lists;
    if (const CParseNode* holder = ChildOf(definition, 576)) lists.push_back(holder);
    while (!lists.empty()) {
        const CParseNode* list = lists.back();
        lists.pop_back();
        for (const CParseNode* c = list->firstChild; c; c = c->next) {
            switch (c->production) {
            case 576:
            case 578: lists.push_back(c); break;
            case 579: q.description = FirstChildText(c); break;
            case 580: q.documentation = FirstChildText(c); break;
            case 581: q.queueManagerName = FirstChildText(c); break;
            case 582: {
                std::vector<ImportNameRef> names;
                ReadMemberNames(names, c);
                q.relatedSystems.insert(q.relatedSystems.end(), names.begin(), names.end());
                break;
            }
            default: break;
            }
        }
    }
    queueManagers_.push_back(std::move(q));
}

void ImportModel::ResolveStaff() {
    // An update without an earlier definition of its kind and name is a definition itself.
    // The entries of the update's kind and name, in list order.
    const auto sameNamed = [this](const ImportStaff& s) -> const std::vector<size_t>& {
        return staffByName_.At(staff_, ImportKey(s.name, s.kind), [](const ImportStaff& e) { return ImportKey(e.name, e.kind); });
    };
    for (size_t i = 0; i < staff_.size(); ++i) {
        ImportStaff& s = staff_[i];
        if (!s.updateMark) continue;
        bool target = false;
        for (const size_t j : sameNamed(s)) {
            if (j >= i || target) break;
            target = staff_[j].kind == s.kind && staff_[j].name == s.name && !staff_[j].updateMark;
        }
        if (!target) s.updateMark = 0;
    }
    for (ImportStaff& u : staff_) {
        if (!u.updateMark) continue;
        for (const size_t j : sameNamed(u)) {
            ImportStaff& t = staff_[j];
            if (&t == &u || t.updateMark || t.kind != u.kind || t.name != u.name) continue;
            const auto copy = [](std::string& to, const std::string& from) {
                if (!from.empty()) to = from;
            };
            if (u.kind == kPerson) {
                for (auto [to, from] : {std::pair{&t.groupName, &u.groupName}, {&t.systemName, &u.systemName},
                                        {&t.substitute, &u.substitute}, {&t.organisationName, &u.organisationName},
                                        {&t.firstName, &u.firstName}, {&t.middleName, &u.middleName},
                                        {&t.lastName, &u.lastName}, {&t.phone, &u.phone},
                                        {&t.secondPhone, &u.secondPhone}, {&t.password, &u.password}})
                    copy(*to, *from);
                if (u.level != 0) t.level = u.level;
                t.roles.insert(t.roles.end(), u.roles.begin(), u.roles.end());
                t.categories.insert(t.categories.end(), u.categories.begin(), u.categories.end());
                t.workLists.insert(t.workLists.end(), u.workLists.begin(), u.workLists.end());
            } else {
                copy(t.leader, u.leader);
                copy(t.parentName, u.parentName);
            }
        }
        u.merged = 1;
    }
    const auto idOf = [this](uint8_t kind, const std::string& name) {
        const ImportStaff* s = name.empty() ? nullptr : FindStaff(kind, name);
        return s ? s->id : 0;
    };
    // By index: a category that a person names and the file does not define is appended here.
    for (size_t i = 0; i < staff_.size(); ++i) {
        if (staff_[i].kind == kPerson) {
            ResolvePersonTopology(staff_[i]);
            staff_[i].substituteId = idOf(kPerson, staff_[i].substitute);
            staff_[i].organisationId = idOf(kOrganisation, staff_[i].organisationName);
            for (size_t e = 0; e < staff_[i].categories.size(); ++e) {
                const std::string name = staff_[i].categories[e].name;
                int32_t id = idOf(kCategory, name);
                if (id == 0) {
                    ImportStaff category;
                    category.kind = kCategory;
                    category.id = id = NextStaffId(kCategory);
                    category.name = name;
                    staff_.push_back(std::move(category));
                }
                staff_[i].categories[e].id = id;
            }
        } else if (staff_[i].kind == kRole) {
            staff_[i].leaderId = idOf(kPerson, staff_[i].leader);
        } else if (staff_[i].kind == kOrganisation) {
            staff_[i].leaderId = idOf(kPerson, staff_[i].leader);
            staff_[i].parentId = idOf(kOrganisation, staff_[i].parentName);
        }
    }
}

// The person's group and system; without a system of that name the default system, and without one
// the id a system would get that is created after a missing domain and group.
void ImportModel::ResolvePersonTopology(ImportStaff& p) {
    const ImportTopologyNode* group = p.groupName.empty() ? nullptr : FindTopology(1, p.groupName);
    p.groupId = group ? group->id : 0;
    if (const ImportTopologyNode* system = p.systemName.empty() ? nullptr : FindTopology(2, p.systemName)) {
        p.systemId = system->id;
        return;
    }
    bool domain = false, anyGroup = false;
    for (const auto& n : topology_) {
        if (n->kind == 2 && n->primary == 1) {
            p.systemId = n->id;
            return;
        }
        domain = domain || n->kind == 0;
        anyGroup = anyGroup || n->kind == 1;
    }
    p.systemId = topologyCounter_ + (domain ? 0 : 1) + (anyGroup ? 0 : 1) + 1;
}

void ImportModel::WriteStaff(const StaffTables& t, ImportLongTexts& texts) {
    for (const ImportStaff& s : staff_) {
        if (s.updateMark && (s.kind == kPerson || s.merged)) continue;
        switch (s.kind) {
        case kPerson: {
            ImportRecord r(t.employees, 483);
            r.I32(0, s.id).Padded(4, kNameField, s.personIdText).I32(40, s.organisationId).I32(48, s.level);
            r.Text(52, kNameField, s.name);
            if (!s.password.empty() && s.password[0] == '%') r.Text(88, kNameField, DecodedPassword(s.password)).Byte(466, 1);
            else r.Text(88, kNameField, s.password);
            r.Padded(124, kNameField, s.firstName).Padded(160, kNameField, s.middleName).Padded(196, kNameField, s.lastName);
            r.Padded(232, kNameField, s.phone).Padded(368, kNameField, s.secondPhone);
            r.Byte(440, s.absent).I32(441, s.substituteId).Byte(445, s.staffAuthority).Byte(446, s.processAuthority);
            r.Byte(447, s.allCategories).Byte(448, s.allWorkLists).I32(449, texts.Of(s.description)).I32(453, 1);
            r.I32(457, s.systemId).Byte(461, s.authorisationAuthority).Byte(462, s.operationAuthority);
            r.Byte(463, s.topologyAuthority).Byte(464, s.allCategoriesAdministrator).Byte(465, s.resetAbsent);
            r.AppendTo(t.employees);
            for (const ImportNameRef& role : s.roles) {
                const ImportStaff* target = FindStaff(kRole, role.name);
                ImportRecord a(t.roleAssignments, 16);
                a.I32(0, ++roleAssignmentCounter_).I32(4, s.id).I32(8, target ? target->id : 0).I32(12, s.level);
                a.AppendTo(t.roleAssignments);
            }
            for (const ImportCategoryEntry& c : s.categories) {
                ImportRecord a(t.authorisations, 18);
                a.I32(0, ++authorisationCounter_).I32(4, s.id).I32(8, c.id).Byte(16, 0).Byte(17, c.administrator);
                a.AppendTo(t.authorisations);
            }
            for (const ImportNameRef& owner : s.workLists) {
                const ImportStaff* target = FindStaff(kPerson, owner.name);
                ImportRecord a(t.authorisations, 18);
                a.I32(0, ++authorisationCounter_).I32(4, s.id).I32(12, target ? target->id : 0).Byte(16, 1);
                a.AppendTo(t.authorisations);
            }
            break;
        }
        case kRole: {
            ImportRecord r(t.roles, 218);
            r.I32(0, s.id).Padded(4, kNameField, s.name).Byte(40, 2).I32(59, 1).I32(80, s.leaderId);
            r.I32(85, texts.Of(s.description));
            r.AppendTo(t.roles);
            break;
        }
        case kOrganisation: {
            ImportRecord r(t.units, 70);
            r.I32(0, s.id).Padded(4, kNameField, s.name).I32(40, s.parentId).I32(52, 1).Byte(56, 0);
            r.I32(57, kNoColour).I32(62, s.leaderId).I32(66, texts.Of(s.description));
            r.AppendTo(t.units);
            break;
        }
        case kCategory: {
            const int32_t text = texts.Of(s.description);
            ImportRecord r(t.units, 70);
            r.I32(0, s.id).Text(4, kNameField, s.name).Byte(56, 2).I32(57, kNoColour).I32(66, text);
            r.AppendTo(t.units);
            ImportRecord entry(t.categories, 76);
            entry.I32(0, ++procedureCounter_).Text(4, kNameField, s.name).Byte(40, 2).I32(60, text).I32(72, s.id);
            entry.AppendTo(t.categories);
            break;
        }
        case kLevel: {
            ImportRecord r(t.levels, 54);
            const std::string name = s.name.empty() ? "Level " + std::to_string(s.id) : s.name;
            r.Byte(0, 7).I32(1, ++levelCounter_).Text(5, kNameField, name).I32(41, s.id).I32(50, texts.Of(s.description));
            r.AppendTo(t.levels);
            break;
        }
        default: break;
        }
    }
}

void ImportModel::WriteQueueManagers(TableFileDesc* table, ImportLongTexts& texts) const {
    for (const ImportQueueManager& q : queueManagers_) {
        ImportRecord r(table, 110);
        r.I32(0, q.id).Text(4, kNameField, q.name).Byte(40, 1).I32(41, texts.OfPair(q.description, q.documentation));
        r.Text(46, kNameField, q.queueManagerName).I32(82, q.nodeId).Byte(86, 1);
        r.AppendTo(table);
    }
}
