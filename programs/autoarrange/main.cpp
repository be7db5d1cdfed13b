// tidyform <layout file>: the auto-arrange program. It arranges the layout exchange file in place
// and tells the window named in the file, in the program that started it, with message 1746. Ends
// with 0 (arranged and told), 1 (the file could not be read or written, or the caller not told),
// 2 (wrong arguments or a broken header).
#include "programs/autoarrange/layout_exchange.h"

#include "platform/win32/cross_post.h"

#include <unistd.h>

namespace {
constexpr UINT kArrangeFinished = 1746;
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const LayoutExchangeResult result = ArrangeLayoutFile(argv[1]);
    if (result.status != 0) return result.status;
    const DWORD caller = static_cast<DWORD>(::getppid());
    return PostMessageToProgram(caller, result.notify, kArrangeFinished, 0, 0) ? 0 : 1;
}
