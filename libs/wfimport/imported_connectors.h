// The connectors of an imported process: their ends resolved to activities, and each written as
// connector links, a decision with its two choices and condition rows, or a data mapping.
#pragma once

struct ImportControlConnector;
struct ImportDataConnector;
struct ProcessWriteContext;
class ImportProcess;

void ResolveControlConnector(ImportProcess& p, ImportControlConnector& c);
void ResolveDataConnector(ImportProcess& p, ImportDataConnector& d);
void WriteControlConnector(ProcessWriteContext& context, ImportProcess& p, ImportControlConnector& c);
void WriteDataConnector(ProcessWriteContext& context, ImportProcess& p, ImportDataConnector& d);
