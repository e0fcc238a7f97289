// The one place that knows every function family. A new family adds its include and one call below.
#include "app/function_families.h"

#include "host/function_table.h"

namespace ormivex {

void registerAllFunctions(FunctionTable& table)
{
    (void)table;
}

} // namespace ormivex
