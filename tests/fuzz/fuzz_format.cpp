// Fuzz target: Format, FormatFloat, FormatDateTime and FormatMaskText. The first byte picks the function,
// the format text follows up to a 0x01 byte, then the arguments. Errors are the functions' ConvertError.
#include "fuzz_common.h"
#include "platform/date_time.h"
#include "platform/format_settings.h"
#include "platform/sysutils_format.h"

using namespace ormivex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool init = [] {
        setFormatSettings(defaultFormatSettings());
        return true;
    }();
    (void)init;
    fuzzing::Input in(data, size);
    const int which = in.byte() % 4;
    const QString format = in.text();
    try {
        switch (which) {
        case 0: {
            QList<FormatArg> args;
            while (!in.empty() && args.size() < 8) {
                switch (in.byte() % 6) {
                case 0: args << FormatArg::fromInt(qint32(in.integer())); break;
                case 1: args << FormatArg::fromInt64(in.integer()); break;
                case 2: args << FormatArg::fromFloat(in.number()); break;
                case 3: args << FormatArg::fromBool(in.byte() & 1); break;
                case 4: args << FormatArg::fromString(in.text()); break;
                default: args << FormatArg::fromPointer(qint64(in.byte())); break;
                }
            }
            (void)Format(format, args);
            break;
        }
        case 1: (void)FormatFloat(format, in.number()); break;
        case 2: (void)FormatDateTime(format, in.number()); break;
        default: (void)FormatMaskText(format, in.text()); break;
        }
    } catch (const ConvertError&) {
    }
    return 0;
}
