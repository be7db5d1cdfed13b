// The server's model file: a JSON text of its own (not the outside tool's format).
//
//   {"format": "Procyra tool stand-in model", "version": 1, "source": "<the server>", "root": <id>,
//    "elements": [{"id": <id>, "kind": "...", "uid": "...",
//                  "properties": {"<key>": {"text": "..."} | {"short": n} | {"long": n} | {"double": x} |
//                                 {"bool": b} | {"object": <id>}},
//                  "lists": {"<key>": [<id>, ...]}}, ...]}
//
// Ids are the file's own numbers; reading gives every element a new one in the server. A file is read
// whole or not at all: a wrong format, version or source, a kind the server does not know, a
// duplicate id, a reference to an element the file does not hold or a value of the wrong type
// refuses it with a reason, and the server is left as it was.
#include "outside/toolserver/tool_server.h"

#include "platform/win32/files.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <limits>

namespace toolserver {

namespace {

constexpr char kFormat[] = "Procyra tool stand-in model";
constexpr int kVersion = 1;
// A model far beyond any exchange the suite makes; larger files are refused unread.
constexpr int64_t kMaxFileBytes = 64 * 1024 * 1024;
constexpr qsizetype kMaxElements = 1000000;

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string S(const QString& text) { return text.toUtf8().toStdString(); }

QJsonObject ValueToJson(const Value& value, const std::map<ElementId, int>& numbers) {
    QJsonObject o;
    switch (value.kind) {
    case Value::Kind::Text: o["text"] = Q(value.text); break;
    case Value::Kind::Short: o["short"] = value.number; break;
    case Value::Kind::Long: o["long"] = value.number; break;
    case Value::Kind::Double: o["double"] = value.real; break;
    case Value::Kind::Bool: o["bool"] = value.number != 0; break;
    case Value::Kind::Object: {
        auto it = numbers.find(value.object);
        o["object"] = it == numbers.end() ? 0 : it->second;
        break;
    }
    case Value::Kind::None: break;
    }
    return o;
}

// A whole number of the JSON value within [low, high]; false otherwise.
bool WholeNumber(const QJsonValue& v, int64_t low, int64_t high, int64_t* out) {
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    if (!(d >= static_cast<double>(low) && d <= static_cast<double>(high))) return false;
    const auto n = static_cast<int64_t>(d);
    if (static_cast<double>(n) != d) return false;
    *out = n;
    return true;
}

ElementId Refuse(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return 0;
}

}  // namespace

std::string ToolServer::Serialize(ElementId root) const {
    const std::vector<ElementId> order = Reachable(root);
    std::map<ElementId, int> numbers;
    for (size_t i = 0; i < order.size(); ++i) numbers[order[i]] = static_cast<int>(i) + 1;
    QJsonArray elements;
    for (ElementId id : order) {
        const Element* e = Find(id);
        QJsonObject o;
        o["id"] = numbers[id];
        o["kind"] = Q(e->kind);
        o["uid"] = Q(e->uid);
        QJsonObject properties;
        for (const auto& [key, value] : e->properties) {
            if (value.kind != Value::Kind::None) properties[Q(key)] = ValueToJson(value, numbers);
        }
        o["properties"] = properties;
        QJsonObject lists;
        for (const auto& [key, list] : e->lists) {
            QJsonArray a;
            for (ElementId other : list) {
                auto it = numbers.find(other);
                if (it != numbers.end()) a.append(it->second);
            }
            lists[Q(key)] = a;
        }
        o["lists"] = lists;
        elements.append(o);
    }
    QJsonObject file;
    file["format"] = kFormat;
    file["version"] = kVersion;
    file["source"] = Q(source_);
    file["root"] = order.empty() ? 0 : 1;
    file["elements"] = elements;
    return QJsonDocument(file).toJson(QJsonDocument::Indented).toStdString();
}

bool ToolServer::Save(const std::string& path, ElementId root) const {
    if (!Find(root)) return false;
    const std::string text = Serialize(root);
    return WriteFileAtomically(path.c_str(), text.data(), text.size()) != FALSE;
}

ElementId ToolServer::Open(const std::string& path, std::string* error) {
    HFILE file = _lopen(path.c_str(), OF_READ);
    if (file == HFILE_ERROR) {
        if (error) *error = "the file cannot be opened";
        return 0;
    }
    const int64_t size = FileSize64(file);
    std::string bytes;
    bool whole = size >= 0 && size <= kMaxFileBytes;
    if (whole) {
        bytes.resize(static_cast<size_t>(size));
        whole = size == 0 || _lread(file, bytes.data(), static_cast<UINT>(size)) == static_cast<UINT>(size);
    }
    _lclose(file);
    if (!whole) {
        if (error) *error = size > kMaxFileBytes ? "the file is too large" : "the file cannot be read";
        return 0;
    }
    return Read(bytes, error);
}

ElementId ToolServer::Read(std::string_view json, std::string* error) {
    if (static_cast<int64_t>(json.size()) > kMaxFileBytes) return Refuse(error, "the file is too large");
    QJsonParseError parse{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject()) return Refuse(error, "not a model file");
    const QJsonObject file = document.object();
    if (file.value("format").toString() != kFormat) return Refuse(error, "not a model file");
    int64_t version = 0;
    if (!WholeNumber(file.value("version"), 0, std::numeric_limits<int32_t>::max(), &version) || version != kVersion) {
        return Refuse(error, "a model file of another version");
    }
    if (S(file.value("source").toString()) != source_) return Refuse(error, "a model file of another tool");
    const QJsonValue elementsValue = file.value("elements");
    if (!elementsValue.isArray()) return Refuse(error, "the file lists no elements");
    const QJsonArray elements = elementsValue.toArray();
    if (elements.size() > kMaxElements) return Refuse(error, "the file holds too many elements");

    // First pass: the ids, kinds and identifiers, so that references can be checked.
    std::map<int64_t, qsizetype> byNumber;
    std::set<std::string> fileUids;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (!elements[i].isObject()) return Refuse(error, "an element is not an object");
        const QJsonObject o = elements[i].toObject();
        int64_t number = 0;
        if (!WholeNumber(o.value("id"), 1, std::numeric_limits<int32_t>::max(), &number)) {
            return Refuse(error, "an element has no valid id");
        }
        if (!byNumber.emplace(number, i).second) return Refuse(error, "two elements have one id");
        if (!o.value("kind").isString() || !HasKind(S(o.value("kind").toString()))) {
            return Refuse(error, "an element is of an unknown kind");
        }
        const std::string uid = S(o.value("uid").toString());
        if (!o.value("uid").isString() || uid.empty() || !fileUids.insert(uid).second) {
            return Refuse(error, "an element has no unique identifier of its own");
        }
        if (!o.value("properties").isObject() && !o.value("properties").isUndefined()) {
            return Refuse(error, "an element's properties are not an object");
        }
        if (!o.value("lists").isObject() && !o.value("lists").isUndefined()) {
            return Refuse(error, "an element's lists are not an object");
        }
    }
    int64_t rootNumber = 0;
    if (!WholeNumber(file.value("root"), 1, std::numeric_limits<int32_t>::max(), &rootNumber) ||
        byNumber.count(rootNumber) == 0) {
        return Refuse(error, "the file has no root element");
    }
    auto reference = [&](const QJsonValue& v, int64_t* number) {
        return WholeNumber(v, 1, std::numeric_limits<int32_t>::max(), number) && byNumber.count(*number) != 0;
    };

    // Second pass: the values, read into plain records before anything enters the server.
    struct Pending {
        std::string kind;
        std::string uid;
        std::map<std::string, Value> properties;  // objects hold file numbers for now
        std::map<std::string, std::vector<int64_t>> lists;
    };
    std::vector<Pending> pending(static_cast<size_t>(elements.size()));
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const QJsonObject o = elements[i].toObject();
        Pending& p = pending[static_cast<size_t>(i)];
        p.kind = S(o.value("kind").toString());
        p.uid = S(o.value("uid").toString());
        const QJsonObject properties = o.value("properties").toObject();
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            if (!it.value().isObject() || it.value().toObject().size() != 1) {
                return Refuse(error, "a property has no single value");
            }
            const QJsonObject v = it.value().toObject();
            const QString type = v.begin().key();
            const QJsonValue x = v.begin().value();
            Value value;
            int64_t n = 0;
            if (type == "text" && x.isString()) {
                value = Value::OfText(S(x.toString()));
            } else if (type == "short" && WholeNumber(x, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), &n)) {
                value = Value::OfShort(static_cast<int16_t>(n));
            } else if (type == "long" && WholeNumber(x, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), &n)) {
                value = Value::OfLong(static_cast<int32_t>(n));
            } else if (type == "double" && x.isDouble()) {
                value = Value::OfDouble(x.toDouble());
            } else if (type == "bool" && x.isBool()) {
                value = Value::OfBool(x.toBool());
            } else if (type == "object" && reference(x, &n)) {
                value = Value::OfObject(static_cast<ElementId>(n));
            } else {
                return Refuse(error, "a property value is of the wrong type or refers to nothing");
            }
            p.properties[S(it.key())] = std::move(value);
        }
        const QJsonObject lists = o.value("lists").toObject();
        for (auto it = lists.begin(); it != lists.end(); ++it) {
            if (!it.value().isArray()) return Refuse(error, "a list is not an array");
            std::vector<int64_t>& list = p.lists[S(it.key())];
            for (const QJsonValue& item : it.value().toArray()) {
                int64_t n = 0;
                if (!reference(item, &n)) return Refuse(error, "a list refers to nothing");
                list.push_back(n);
            }
        }
    }

    // The file is sound: its elements enter the server.
    std::map<int64_t, ElementId> ids;
    for (const auto& [number, index] : byNumber) {
        const Pending& p = pending[static_cast<size_t>(index)];
        const ElementId id = nextId_++;
        Element& e = elements_[id];
        e.kind = p.kind;
        e.uid = uids_.insert(p.uid).second ? p.uid : NewUid();
        ids[number] = id;
    }
    for (const auto& [number, index] : byNumber) {
        Pending& p = pending[static_cast<size_t>(index)];
        Element& e = elements_[ids[number]];
        for (auto& [key, value] : p.properties) {
            if (value.kind == Value::Kind::Object) value.object = ids[value.object];
            e.properties[key] = std::move(value);
        }
        for (const auto& [key, list] : p.lists) {
            std::vector<ElementId>& target = e.lists[key];
            for (int64_t n : list) target.push_back(ids[n]);
        }
    }
    if (error) error->clear();
    return ids[rootNumber];
}

}  // namespace toolserver
