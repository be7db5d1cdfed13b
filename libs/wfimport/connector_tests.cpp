// The connector tests of an imported process: which activities have connectors in or out, and which
// control connectors join two program activities.
#include "libs/wfimport/import_process.h"

namespace {

bool IsProgramActivity(const ImportProcess& p, const std::string& name) {
    const ImportActivity* a = p.FindActivity(name);
    return a && a->kind == 1;
}

}  // namespace

bool HasOutgoingDataConnector(const ImportProcess& p, const std::string& name) {
    for (const auto& d : p.dataConnectors)
        if (d->source == name && !d->target.empty() && d->target != name) return true;
    return false;
}

bool HasIncomingDataConnector(const ImportProcess& p, const std::string& name) {
    for (const auto& d : p.dataConnectors)
        if (d->target == name && !d->source.empty() && d->source != name) return true;
    return false;
}

bool HasOutgoingControlConnector(const ImportProcess& p, const std::string& name) {
    for (const auto& c : p.controlConnectors)
        if (c->source == name && !c->target.empty() && c->target != name &&
            !(IsProgramActivity(p, c->source) && IsProgramActivity(p, c->target)))
            return true;
    return false;
}

bool HasIncomingControlConnector(const ImportProcess& p, const std::string& name) {
    for (const auto& c : p.controlConnectors)
        if (c->target == name && !c->source.empty() && c->source != name &&
            !(IsProgramActivity(p, c->source) && IsProgramActivity(p, c->target)))
            return true;
    return false;
}

int ConnectorJoinsPrograms(const ImportProcess& p, const std::string& from, const std::string& to) {
    for (const auto& c : p.controlConnectors)
        if (c->source == from && c->target == to && IsProgramActivity(p, from) && IsProgramActivity(p, to)) return 0;
    return 1;
}

int MarkDataConnector(ImportProcess& p, const std::string& from, const std::string& to) {
    for (auto& d : p.dataConnectors) {
        if (d->source == from && d->target == to) {
            d->parallel = 1;
            return 1;
        }
    }
    return 0;
}
