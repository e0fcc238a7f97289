// Fuzz target: the comma (delimited) text of string lists. Any text is read in bounded time; the list read
// written as comma text and read again gives the same list.
#include "engine/string_list.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    ormivex::TStringList list;
    list.setCommaText(text);
    if (list.count() > text.size() + 1)
        std::abort();
    const QString written = list.commaText();
    ormivex::TStringList back;
    back.setCommaText(written);
    if (back.toStringList() != list.toStringList())
        std::abort();
    // The same text as lines, and name=value access over them.
    list.setText(text);
    if (list.count() > 0)
        (void)list.value(list.names(0));
    return 0;
}
