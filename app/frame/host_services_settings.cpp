// Host services on the program's settings and fixed values: settings by index, the date style
// flag, the instance and window procedures handed to libraries, the duration routine, the program
// and organisation folders, and the services that only answer 0 or do nothing.
#include "app/frame/frame_host_routines.h"
#include "app/frame/host_service_dispatch.h"
#include "app/frame/host_settings.h"
#include "platform/win32/memory.h"
#include "shared/hostclient/host_block_layouts.h"

namespace {

using namespace host_block;

// The answer goes into the block's result field; the returned 0 is the same for every call and
// carries nothing. Three service numbers (2030, 2050 and 2051) share this handler.
LRESULT ZeroAfterTwoWords(HostCall& c) {
    c.block.set(zero_after_two_words::result, 0);
    return 0;
}

// Differs from ZeroAfterTwoWords only in where the result field lies in the block, so the two
// cannot be swapped.
LRESULT ZeroAfterThreeValues(HostCall& c) {
    c.block.set(zero_after_three_values::result, 0);
    return 0;
}

LRESULT Nothing(HostCall&) { return 0; }

// The result is written through the resolved third address, not into the block.
// CallRegisteredCallback does nothing when one of the three addresses is null, and it cuts the
// operator code to its low 8 bits.
LRESULT DurationCallback(HostCall& c) {
    namespace b = four_values;
    // The three values are addresses of the caller's Duration_Type records (address tokens).
    const void* left = ResolveAddressToken(static_cast<DWORD>(c.block.get(b::first)));
    const void* right = ResolveAddressToken(static_cast<DWORD>(c.block.get(b::second)));
    void* result = ResolveAddressToken(static_cast<DWORD>(c.block.get(b::result)));
    CallRegisteredCallback(c.block.get(b::operation), left, right, result);
    return 0;
}

LRESULT DateStyle(HostCall& c) {
    c.block.set(date_style::zero, 0);
    c.block.set(date_style::flag, GetDateStyleFlag());
    return 0;
}

LRESULT HostCallback(HostCall& c) {
    WNDPROC procedure = GetHostCallback(c.block.get(host_callback::kind));
    // A routine's address is registered once as a token; the same address gives the same token.
    static WNDPROC registered[3] = {};
    // Both arrays are indexed directly by kind, so slot 0 stays unused. They keep their contents
    // between calls.
    static DWORD tokens[3] = {};
    int32_t kind = c.block.get(host_callback::kind);
    DWORD token = 0;
    // The range test protects the two arrays. A kind outside 1 to 2, or one without a procedure,
    // skips registration and is answered with token 0.
    if (procedure != nullptr && kind >= 1 && kind <= 2) {
        const void* address = reinterpret_cast<const void*>(procedure);
        // A cached token is reused only while the procedure is unchanged and the token still
        // resolves to its address. The first call for a kind finds a null entry and therefore
        // registers.
        if (registered[kind] != procedure || ResolveAddressToken(tokens[kind]) != address) {
            registered[kind] = procedure;
            tokens[kind] = MakeAddressToken(address);
        }
        token = tokens[kind];
    }
    c.block.set(host_callback::routine, static_cast<int32_t>(token));
    return 0;
}

LRESULT Instance(HostCall& c) {
    c.block.set(host_instance::instance, GetHostInstance());
    return 0;
}

LRESULT HostValue(HostCall& c) {
    // An index without a setting puts -1 in the value field, so the caller must tell that apart
    // from a real value.
    c.block.set(host_value::value, GetHostValue(c.block.get(host_value::index)));
    return 0;
}

LRESULT SetValue(HostCall& c) {
    // Uses the same block as HostValue but writes nothing back: the caller gets 0 even when
    // SetHostValue ignores the index.
    SetHostValue(c.block.get(host_value::index), c.block.get(host_value::value));
    return 0;
}

LRESULT NoteRtfPath(HostCall& c) {
    // The path is written straight into the buffer the block points to; a null pointer leaves
    // everything untouched.
    if (auto* buffer = static_cast<char*>(c.block.get(name_suffix_buffer::buffer))) GetNoteRtfPath(buffer);
    return 0;
}

LRESULT OrgFolder(HostCall& c) {
    // Starts zeroed, so the block receives a terminated text even if nothing is filled in.
    char path[260] = {};
    GetOrgFolder(path);
    c.block.set(folder_path::path, path);
    return 0;
}

LRESULT OrgFilePathService(HostCall& c) {
    char path[260] = {};
    GetOrgFilePath(path);
    c.block.set(folder_path::path, path);
    return 0;
}

// Each row pairs a service number with the size of the very layout its handler reads. When a
// handler moves to another layout, its size here must change with it.
constexpr HostServiceEntry kSettingServiceEntries[] = {
    {2030, HostArgs::Block, zero_after_two_words::size, ZeroAfterTwoWords},
    {2044, HostArgs::Block, four_values::size, DurationCallback},
    {2045, HostArgs::Block, date_style::size, DateStyle},
    {2046, HostArgs::Block, host_callback::size, HostCallback},
    {2048, HostArgs::Block, host_instance::size, Instance},
    {2050, HostArgs::Block, zero_after_two_words::size, ZeroAfterTwoWords},
    {2051, HostArgs::Block, zero_after_two_words::size, ZeroAfterTwoWords},
    {2055, HostArgs::Block, zero_after_three_values::size, ZeroAfterThreeValues},
    {2067, HostArgs::Block, host_value::size, HostValue},
    {2068, HostArgs::Block, host_value::size, SetValue},
    {2083, HostArgs::Block, zero_after_three_values::size, ZeroAfterThreeValues},
    {2157, HostArgs::Block, name_suffix_buffer::size, NoteRtfPath},
    {2167, HostArgs::Block, folder_path::size, OrgFolder},
    {2188, HostArgs::NoBlock, kNoBlockSize, Nothing},
    {2204, HostArgs::Block, folder_path::size, OrgFilePathService},
};

}  // namespace

// The span refers to a constant array with static lifetime, so it stays valid after the call.
std::span<const HostServiceEntry> SettingHostServices() { return kSettingServiceEntries; }
