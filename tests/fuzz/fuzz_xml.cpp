// Fuzz target: the XML reader on arbitrary bytes, then the writer on whatever was read.
#include "engine/script_error.h"
#include "engine/xml.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ormivex::TfsXMLDocument doc;
    try {
        doc.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const ormivex::ScriptError&) {
        // "Invalid file format": the items read so far stay and must still be writable.
    }
    doc.IndentOutput = size % 2;
    const QByteArray out = doc.SaveToBytes();
    for (const ormivex::TfsXMLItem* item : doc.Root()->Children())
        (void)item->Prop(QStringLiteral("text"));
    ormivex::TfsXMLItem copy;
    copy.Assign(*doc.Root());
    return out.isEmpty() ? 1 : 0;
}
