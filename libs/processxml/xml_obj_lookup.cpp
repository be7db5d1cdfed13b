// The lookups of a section list by name, by name and record number and by an object's own keys,
// answered from an index of the list's objects rather than by walking the list.
#include "libs/processxml/xml_obj.h"
#include "libs/processxml/xml_obj_list.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace {

// An empty record number stands for "00"; a zero byte cannot occur in a name read from a document.
std::string NameAndNumberKey(const std::string& name, const std::string& number) {
    std::string key = name;
    key += '\0';
    key += number.empty() ? std::string("00") : number;
    return key;
}

}  // namespace

XMLObjList::~XMLObjList() = default;

void XMLObjList::ForgetLookups() const { lookups_.reset(); }

XMLObjList::Lookups& XMLObjList::CaughtUpLookups() const {
    if (lookups_ && (lookups_->stamp != XMLObj::IndexedRenames() || lookups_->indexed > elements_.size())) lookups_.reset();
    if (!lookups_) {
        lookups_ = std::make_unique<Lookups>();
        lookups_->stamp = XMLObj::IndexedRenames();
    }
    Lookups& l = *lookups_;
    std::vector<std::string> keys;
    for (; l.indexed < elements_.size(); ++l.indexed) {
        XMLObj* object = elements_[l.indexed];
        object->indexed_ = true;
        l.byName.try_emplace(object->GetName(), l.indexed);
        l.byNameAndNumber.try_emplace(NameAndNumberKey(object->GetName(), object->GetRecordNumber()), l.indexed);
        keys.clear();
        object->AddLookupKeys(keys);
        for (const std::string& key : keys) l.byKey.try_emplace(key, l.indexed);
    }
    return l;
}

namespace {

// The object at the position the index gives, when it is still the one indexed there; a list
// changed other than at its end without ForgetLookups leaves another object there.
template <typename Matches>
XMLObj* Checked(const std::vector<XMLObj*>& elements, const std::unordered_map<std::string, size_t>& index,
                const std::string& key, const Matches& matches, bool& stale) {
    const auto found = index.find(key);
    if (found == index.end()) return nullptr;
    XMLObj* object = found->second < elements.size() ? elements[found->second] : nullptr;
    if (object && matches(*object)) return object;
    stale = true;
    return nullptr;
}

}  // namespace

XMLObj* XMLObjList::FirstNamed(const std::string& name) const {
    auto matches = [&](const XMLObj& o) { return o.GetName() == name; };
    bool stale = false;
    XMLObj* found = Checked(elements_, CaughtUpLookups().byName, name, matches, stale);
    if (!stale) return found;
    ForgetLookups();
    return Checked(elements_, CaughtUpLookups().byName, name, matches, stale);
}

XMLObj* XMLObjList::FirstNamedAndNumbered(const std::string& name, const std::string& number) const {
    const std::string key = NameAndNumberKey(name, number);
    auto matches = [&](const XMLObj& o) { return NameAndNumberKey(o.GetName(), o.GetRecordNumber()) == key; };
    bool stale = false;
    XMLObj* found = Checked(elements_, CaughtUpLookups().byNameAndNumber, key, matches, stale);
    if (!stale) return found;
    ForgetLookups();
    return Checked(elements_, CaughtUpLookups().byNameAndNumber, key, matches, stale);
}

XMLObj* XMLObjList::FirstWithKey(const std::string& key) const {
    auto matches = [&](const XMLObj& o) {
        std::vector<std::string> keys;
        o.AddLookupKeys(keys);
        for (const std::string& k : keys)
            if (k == key) return true;
        return false;
    };
    bool stale = false;
    XMLObj* found = Checked(elements_, CaughtUpLookups().byKey, key, matches, stale);
    if (!stale) return found;
    ForgetLookups();
    return Checked(elements_, CaughtUpLookups().byKey, key, matches, stale);
}
