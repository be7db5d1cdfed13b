// The accelerator table "OruACC" of the frame, in resource order. Ctrl+I and Ctrl+W appear twice;
// the first entry of a key is the one that takes effect (Ctrl+W selects a row, it does not close).
#include "app/frame/frame_resources.h"

#include "platform/win32/menu.h"
#include "platform/win32/messages.h"

#include <iterator>

namespace {

constexpr BYTE kAlt = FVIRTKEY | FALT;
constexpr BYTE kCtrl = FVIRTKEY | FCONTROL;
constexpr BYTE kShift = FVIRTKEY | FSHIFT;
constexpr BYTE kKey = FVIRTKEY;

const ACCEL kAccelerators[] = {
    {kAlt, '0', 499},   {kAlt, '1', 571},   {kAlt, '2', 577},   {kAlt, '3', 573},
    {kAlt, '4', 576},   {kAlt, '5', 575},   {kAlt, '6', 578},   {kCtrl, 'A', 207},
    {kAlt, 'A', 498},   {kAlt, 'B', 497},   {kCtrl, 'C', 8998}, {kCtrl, 'D', 131},
    {kAlt, 'D', 1409},  {kCtrl, 'E', 111},  {kCtrl, 'F', 204},  {kCtrl, 'I', 109},
    {kCtrl, 'I', 109},  {kAlt, 'I', 1445},  {kCtrl, 'K', 108},  {kCtrl, 'L', 1108},
    {kCtrl, 'M', 112},  {kAlt, 'M', 1309},  {kCtrl, 'N', 1100}, {kAlt, 'N', 1444},
    {kCtrl, 'O', 1101}, {kCtrl, 'P', 2234}, {kAlt, 'Q', 1400},  {kCtrl, 'R', 206},
    {kCtrl, 'S', 1102}, {kAlt, 'S', 1402},  {kCtrl, 'T', 203},  {kCtrl, 'U', 2222},
    {kAlt, 'U', 7769},  {kCtrl, 'V', 202},  {kKey, VK_F1, 902}, {kKey, VK_F4, 1402},
    {kCtrl, VK_F4, 1104}, {kAlt, VK_INSERT, 203}, {kShift, VK_INSERT, 202}, {kCtrl, 'W', 5858},
    {kCtrl, 'W', 1104}, {kCtrl, 'Z', 200},  {kAlt, 'Z', 1416}, {kCtrl, 'Y', 201},
};

}  // namespace

void RegisterFrameAccelerators(HINSTANCE instance) {
    RegisterAcceleratorResource(instance, kAcceleratorsName, kAccelerators, std::size(kAccelerators));
}
