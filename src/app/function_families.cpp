// The one place that knows every function family. A new family adds its include and one call below.
#include "app/function_families.h"

#include "library/data_functions.h"
#include "host/function_table.h"
#include "library/files.h"
#include "library/messages.h"
#include "library/stemmer.h"
#include "library/string_lists.h"
#include "library/strings.h"
#include "library/system_functions.h"
#include "library/time_functions.h"
#include "library/translit.h"

namespace ormivex {

void registerAllFunctions(FunctionTable& table)
{
    // Each family's rows carry its name, for the function reference.
    const auto family = [&](const char* name, void (*add)(FunctionTable&)) {
        table.setFamily(QString::fromUtf8(name));
        add(table);
    };
    family("Message panel", registerMessageFunctions);
    family("System, variants and dialogs", registerSystemFunctions);
    family("Strings", registerStringFunctions);
    family("String lists and sectioned text", registerStringListFunctions);
    family("Transliteration and URL coding", registerTranslitFunctions);
    family("Russian stemmer", registerStemmerFunctions);
    family("Time and date", registerTimeFunctions);
    family("Files and folders", registerFileFunctions);
    family("Database, grids and Excel export", registerDataFunctions);
    table.setFamily(QString());
}

} // namespace ormivex
