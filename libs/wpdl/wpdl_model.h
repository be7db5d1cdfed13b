// The in-memory model of one WPDL export: the model record with its participants, applications,
// data and workflows, a workflow's activities and transitions, and an activity's implementation.
// Every object is owned by exactly one list or parent; "refers to" fields point into the model.
// Each object writes its own record (wpdl_text.cpp) through a line writer.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Where the records go: one line at a time, the line end added by the writer.
class WpdlWriter {
public:
    virtual ~WpdlWriter() = default;
    virtual void WriteWpdlLine(std::string_view text) = 0;
};

// The identifier of a name: white space off both ends, inner blanks as "_", and a "_" before a
// leading digit. Not made unique.
std::string MakeWpdlIdentifier(std::string_view name);

class CPdlElement {
public:
    explicit CPdlElement(std::string name) : identifier(MakeWpdlIdentifier(name)), name(std::move(name)) {}
    virtual ~CPdlElement() = default;
    CPdlElement(const CPdlElement&) = delete;
    CPdlElement& operator=(const CPdlElement&) = delete;

    virtual void Write(WpdlWriter& out) const = 0;

    int32_t key = 0;         // the repository key it came from (a workflow's: the process id)
    int32_t lookupKind = 0;  // participants: 1 role, 2 organisation unit, 3 employee
    std::string identifier;
    std::string name;
    std::string description;
};

// An owning list in insertion order; a lookup takes the first element of the key (and, when asked,
// of the lookup kind).
template <class T>
class CPdlElementList {
public:
    T* append(std::unique_ptr<T> element) {
        items_.push_back(std::move(element));
        return items_.back().get();
    }
    T* lookup(int32_t key, int32_t kind = 0) const {
        for (const auto& e : items_)
            if (e->key == key && (kind == 0 || e->lookupKind == kind)) return e.get();
        return nullptr;
    }
    void writeAll(WpdlWriter& out) const {
        for (const auto& e : items_) e->Write(out);
    }
    size_t size() const { return items_.size(); }
    T* at(size_t i) const { return items_[i].get(); }

private:
    std::vector<std::unique_ptr<T>> items_;
};

class CPdlParticipant : public CPdlElement {
public:
    CPdlParticipant(std::string name, int32_t kind) : CPdlElement(std::move(name)), participantKind(kind) {}
    void Write(WpdlWriter& out) const override;
    int32_t participantKind;  // 0 organisational unit, 2 human, 3 role
};

class CPdlApplication : public CPdlElement {
public:
    using CPdlElement::CPdlElement;
    void Write(WpdlWriter& out) const override;
    std::string toolName;
};

class CPdlData : public CPdlElement {
public:
    CPdlData(std::string name, uint8_t type) : CPdlElement(std::move(name)), dataType(type) {}
    void Write(WpdlWriter& out) const override;
    uint8_t dataType;  // the data field's type code as stored
    int32_t length = 0;
    std::string defaultValue;
};

class CPdlWorkflow;

// How an activity is carried out: route, applications, none, or a sub-workflow.
class CPdlImplementation {
public:
    virtual ~CPdlImplementation() = default;
    virtual void Write(WpdlWriter& out) const = 0;
    int32_t kind() const { return kind_; }

protected:
    explicit CPdlImplementation(int32_t kind) : kind_(kind) {}

private:
    int32_t kind_;
};

class CPdlRoute : public CPdlImplementation {
public:
    CPdlRoute() : CPdlImplementation(0) {}
    void Write(WpdlWriter& out) const override;
};

// An implementation started and finished manually (0) or automatically (1); -1 not set.
class CPdlModedImplementation : public CPdlImplementation {
public:
    int32_t startMode = -1;
    int32_t finishMode = -1;

protected:
    using CPdlImplementation::CPdlImplementation;
    void WriteModes(WpdlWriter& out) const;
};

class CPdlNoImplementation : public CPdlModedImplementation {
public:
    CPdlNoImplementation() : CPdlModedImplementation(2) {}
    void Write(WpdlWriter& out) const override;
};

class CPdlToolImplementation : public CPdlModedImplementation {
public:
    explicit CPdlToolImplementation(const CPdlApplication* tool) : CPdlModedImplementation(1), application(tool) {}
    void Write(WpdlWriter& out) const override;
    const CPdlApplication* application;  // refers to; may be none
};

class CPdlSubflowImplementation : public CPdlModedImplementation {
public:
    explicit CPdlSubflowImplementation(const CPdlWorkflow* sub) : CPdlModedImplementation(3), workflow(sub) {}
    void Write(WpdlWriter& out) const override;
    const CPdlWorkflow* workflow;  // refers to; none when the sub-process could not be loaded
};

class CPdlActivity : public CPdlElement {
public:
    using CPdlElement::CPdlElement;
    void Write(WpdlWriter& out) const override;

    // Each replaces the implementation the activity had.
    CPdlToolImplementation& setToolImplementation(const CPdlApplication* application);
    CPdlSubflowImplementation& setSubflowImplementation(const CPdlWorkflow* workflow);
    void setRoute();  // and the split becomes XOR, the join AND
    void setNoImplementation();

    std::unique_ptr<CPdlImplementation> implementation;
    int32_t split = 0;  // 0 AND, 1 XOR
    int32_t join = 0;
    const CPdlParticipant* performer = nullptr;  // refers to
};

class CPdlTransition : public CPdlElement {
public:
    CPdlTransition(std::string name, const CPdlActivity* fromActivity, const CPdlActivity* toActivity)
        : CPdlElement(std::move(name)), from(fromActivity), to(toActivity) {}
    void Write(WpdlWriter& out) const override;
    const CPdlActivity* from;  // refers to
    const CPdlActivity* to;    // refers to
};

class CPdlWorkflow : public CPdlElement {
public:
    using CPdlElement::CPdlElement;
    void Write(WpdlWriter& out) const override;
    CPdlActivity* addActivity(std::string name) { return activities.append(std::make_unique<CPdlActivity>(std::move(name))); }
    CPdlTransition* addTransition(std::string name, const CPdlActivity* from, const CPdlActivity* to) {
        return transitions.append(std::make_unique<CPdlTransition>(std::move(name), from, to));
    }

    int32_t openState = 10;  // 0 when the export opened the process itself (and closes it)
    CPdlElementList<CPdlActivity> activities;
    CPdlElementList<CPdlTransition> transitions;
};

class CPdlModel : public CPdlElement {
public:
    CPdlModel() : CPdlElement("YYYYY") { identifier = "XXX"; }
    void Write(WpdlWriter& out) const override;

    CPdlApplication* addApplication(std::string name) {
        return applications.append(std::make_unique<CPdlApplication>(std::move(name)));
    }
    CPdlData* addData(std::string name, uint8_t type) {
        return data.append(std::make_unique<CPdlData>(std::move(name), type));
    }
    CPdlParticipant* addParticipant(std::string name, int32_t kind) {
        return participants.append(std::make_unique<CPdlParticipant>(std::move(name), kind));
    }
    CPdlWorkflow* addWorkflow(std::string name) { return workflows.append(std::make_unique<CPdlWorkflow>(std::move(name))); }

    std::time_t created = 0;
    CPdlElementList<CPdlApplication> applications;
    CPdlElementList<CPdlParticipant> participants;
    CPdlElementList<CPdlData> data;
    CPdlElementList<CPdlWorkflow> workflows;
};

// A Choice of the process being loaded and the activity that stands for it (the source of the
// lowest-keyed link entering it), none until resolved.
struct WpdlChoiceEntry {
    int32_t elementKey = 0;
    CPdlActivity* activity = nullptr;
};

// The export's working lists while it loads.
struct CPdlLoadContext {
    std::vector<CPdlWorkflow*> subProcesses;  // still to load, in the order met (the model owns them)
    std::vector<WpdlChoiceEntry> choices;
    std::vector<std::string> leftOut;  // sub-processes that could not be opened, by name
};
