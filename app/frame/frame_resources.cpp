// Registration of the frame's resources under the program's instance.
#include "app/frame/frame_resources.h"

#include "app/frame/about_box.h"
#include "app/diagram/diagram_pictures.h"
#include "app/repository/startup_choice.h"

// Passes one instance to six registration calls, so menu, accelerators, bitmaps, diagram resources
// and dialog templates all belong to it; no result is returned.
void RegisterFrameResources(HINSTANCE instance) {
    RegisterMainMenu(instance);
    RegisterFrameAccelerators(instance);
    RegisterFrameBitmaps(instance);
    RegisterDiagramResources(instance);
    RegisterAboutBoxTemplates(instance);
    RegisterStartupChoiceTemplate(instance);
}
