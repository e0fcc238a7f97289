// The one place that knows every function family. A new family adds its include and one call below.
#include "app/function_families.h"

#include "library/data_functions.h"
#include "host/function_table.h"
#include "library/files.h"
#include "library/messages.h"
#include "library/strings.h"
#include "library/system_functions.h"
#include "library/time_functions.h"

namespace ormivex {

void registerAllFunctions(FunctionTable& table)
{
    registerMessageFunctions(table);
    registerSystemFunctions(table);
    registerTextFunctions(table);
    registerTimeFunctions(table);
    registerFileFunctions(table);
    registerDataFunctions(table);
}

} // namespace ormivex
