/*
 * Builds one host client on the first call and hands the same one out afterwards.
 */
#include "shared/hostclient/library_host.h"

HostServiceClient& LibraryHost() {
    static HostServiceClient client;
    return client;
}
