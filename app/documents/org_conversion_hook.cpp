// The hook through which an organisation open reaches the conversion of old files.
#include "app/documents/org_conversion_hook.h"

#include "platform/win32/test_reset.h"

namespace {

OrganisationConversionFn conversionHook = nullptr;
const win32::ResetRegistration kResetConversionHook([] { conversionHook = nullptr; });

}  // namespace

OrganisationConversionFn SetOrganisationConversionHook(OrganisationConversionFn fn) {
    OrganisationConversionFn previous = conversionHook;
    conversionHook = fn;
    return previous;
}

int32_t RunOrganisationConversion(const std::string& folder, const std::string& fileName, bool forWriting,
                                  int32_t& dataVersion) {
    return conversionHook ? conversionHook(folder, fileName, forWriting, dataVersion) : 0;
}
