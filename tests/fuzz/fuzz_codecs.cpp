// Fuzz target: the text codecs of list and settings files. Every encoding decodes arbitrary bytes; text that
// was decoded once survives encoding and decoding again unchanged (a byte a code page leaves undefined
// too); valid UTF-8 comes back byte for byte; line splitting and joining agree.
#include "fuzz_common.h"
#include "platform/text_codec.h"

using namespace ormivex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (TextEncoding e : {TextEncoding::Windows1251, TextEncoding::Utf8, TextEncoding::Dos866, TextEncoding::Koi8r,
                           TextEncoding::Unicode, TextEncoding::Utf7}) {
        const QString text = decodeText(bytes, e);
        const QString again = decodeText(encodeText(text, e), e);
        if (again != text)
            std::abort();
    }
    if (isValidUtf8(bytes) && encodeText(decodeText(bytes, TextEncoding::Utf8), TextEncoding::Utf8) != bytes)
        std::abort();
    const QString ansi = decodeAnsi(bytes);
    // ANSI text is written as UTF-8: it comes back unless it holds what UTF-8 cannot carry (an unpaired
    // surrogate from a UTF-16 file) or a byte-order mark character that reading takes as a mark.
    if (ansi.isValidUtf16() && !ansi.contains(QChar(0xFEFF)) && decodeAnsi(encodeAnsi(ansi)) != ansi)
        std::abort();
    (void)encodingFromName(QString::fromUtf8(bytes.left(16)));
    const QStringList lines = splitLines(ansi);
    if (splitLines(joinLines(lines)) != lines)
        std::abort();
    return 0;
}
