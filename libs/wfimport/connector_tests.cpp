// The connector tests of an imported process: which activities have connectors in or out, and which
// control connectors join two program activities.
#include "libs/wfimport/import_process.h"

namespace {

bool IsProgramActivity(const ImportProcess& p, const std::string& name) {
    const ImportActivity* a = p.FindActivity(name);
    return a && a->kind == 1;
}

}  // namespace

const ImportProcessIndex& ImportProcess::ConnectorIndex() const {
    ImportProcessIndex& x = index_;
    if (x.connectorsMade && x.madeActivities == activities.size() && x.madeControls == controlConnectors.size() &&
        x.madeDatas == dataConnectors.size())
        return x;
    x.outgoingData.clear(), x.incomingData.clear(), x.outgoingControl.clear(), x.incomingControl.clear();
    x.programJoins.clear(), x.dataByEnds.clear();
    for (const auto& d : dataConnectors) {
        if (!d->target.empty() && d->target != d->source) x.outgoingData.insert(d->source);
        if (!d->source.empty() && d->source != d->target) x.incomingData.insert(d->target);
        x.dataByEnds.try_emplace(ImportProcessIndex::EndsKey(d->source, d->target), d.get());
    }
    for (const auto& c : controlConnectors) {
        const bool programs = IsProgramActivity(*this, c->source) && IsProgramActivity(*this, c->target);
        if (programs) {
            x.programJoins.insert(ImportProcessIndex::EndsKey(c->source, c->target));
            continue;
        }
        if (!c->target.empty() && c->target != c->source) x.outgoingControl.insert(c->source);
        if (!c->source.empty() && c->source != c->target) x.incomingControl.insert(c->target);
    }
    x.connectorsMade = true;
    x.madeActivities = activities.size(), x.madeControls = controlConnectors.size(), x.madeDatas = dataConnectors.size();
    return x;
}

bool HasOutgoingDataConnector(const ImportProcess& p, const std::string& name) { return p.ConnectorIndex().outgoingData.count(name) != 0; }

bool HasIncomingDataConnector(const ImportProcess& p, const std::string& name) { return p.ConnectorIndex().incomingData.count(name) != 0; }

bool HasOutgoingControlConnector(const ImportProcess& p, const std::string& name) {
    return p.ConnectorIndex().outgoingControl.count(name) != 0;
}

bool HasIncomingControlConnector(const ImportProcess& p, const std::string& name) {
    return p.ConnectorIndex().incomingControl.count(name) != 0;
}

int ConnectorJoinsPrograms(const ImportProcess& p, const std::string& from, const std::string& to) {
    return p.ConnectorIndex().programJoins.count(ImportProcessIndex::EndsKey(from, to)) != 0 ? 0 : 1;
}

int MarkDataConnector(ImportProcess& p, const std::string& from, const std::string& to) {
    const auto& byEnds = p.ConnectorIndex().dataByEnds;
    const auto found = byEnds.find(ImportProcessIndex::EndsKey(from, to));
    if (found == byEnds.end()) return 0;
    found->second->parallel = 1;
    return 1;
}
