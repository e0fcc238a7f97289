// The encoding layer (see text_codec.h). The code pages and UTF-7 go through iconv; UTF-8 and UTF-16
// through Qt's own converters.
#include "platform/text_codec.h"

#include "platform/atomic_file.h"
#include "platform/text_helpers.h"

#include <QFile>
#include <QMutex>
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <bitset>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace ormivex {

namespace {

// Only the three code pages and UTF-7 get an iconv name; every other encoding gives nullptr.
// encodeText and decodeText handle UTF-8 and Unicode through Qt before they ever reach iconv.
const char* iconvName(TextEncoding e)
{
    switch (e) {
    case TextEncoding::Windows1251: return "CP1251";
    case TextEncoding::Dos866: return "CP866";
    case TextEncoding::Koi8r: return "KOI8-R";
    case TextEncoding::Utf7: return "UTF-7";
    default: return nullptr;
    }
}

// UTF-7 is not counted here. Its unconvertible input therefore gets '?' or U+FFFD instead of the
// byte-for-code fallback the single-byte pages use.
bool singleByte(TextEncoding e)
{
    return e == TextEncoding::Windows1251 || e == TextEncoding::Dos866 || e == TextEncoding::Koi8r;
}

// Runs iconv over the whole input. On a sequence it cannot convert, onBad appends a replacement to the
// output and says how many input bytes to skip.
template <typename OnBad>
QByteArray runIconv(const char* to, const char* from, const QByteArray& input, OnBad onBad)
{
    QByteArray out;
    iconv_t cd = iconv_open(to, from);
    // If iconv cannot open the conversion, the result is empty.
    if (cd == iconv_t(-1))
        return out;
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = size_t(input.size());
    char buffer[4096];
    for (;;) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        // Once the input is used up, iconv is called with null input to flush any pending shift
        // state, as UTF-7 needs. Rounds repeat until a flush writes nothing.
        const size_t r = inLeft ? iconv(cd, &in, &inLeft, &o, &oLeft) : iconv(cd, nullptr, nullptr, &o, &oLeft);
        // errno is saved at once, because the append below may change it.
        const int err = errno;
        // Output produced before an error is kept in every case.
        out.append(buffer, qsizetype(o - buffer));
        if (r != size_t(-1)) {
            if (inLeft == 0) {
                if (o == buffer)
                    break;
                continue; // the flush may need another round
            }
            continue;
        }
        // The buffer filled up; its bytes are already appended, so the next round starts with an
        // empty buffer.
        if (err == E2BIG)
            continue;
        // EILSEQ means an invalid sequence and EINVAL an incomplete one at the end. The skip is
        // clamped to inLeft, so a callback asking for 4 bytes at a 2-byte tail cannot run past the
        // input.
        if (err == EILSEQ || err == EINVAL) {
            const size_t skip = qMin(inLeft, onBad(out, in, inLeft));
            in += skip;
            inLeft -= skip;
            // Resets the converter's shift state before resuming after the skipped bytes.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            continue;
        }
        // Any other error ends the conversion with the output gathered so far.
        break;
    }
    iconv_close(cd);
    return out;
}

// Whether the code page leaves byte b undefined (decoding gives the character of the same code, and
// encoding that character gives the byte back).
bool undefinedByte(TextEncoding e, uint b)
{
    // There is one table per encoding value, filled on first use under the mutex. A bit is set for
    // each byte from 0x80 to 0xFF that iconv fails to decode on its own. Bytes below 0x80 are
    // never marked.
    static std::array<std::bitset<256>, 6> tables;
    static std::array<bool, 6> ready{};
    static QMutex mutex;
    const auto i = std::size_t(e);
    QMutexLocker lock(&mutex);
    if (!ready[i]) {
        for (uint c = 0x80; c <= 0xFF; ++c) {
            bool bad = false;
            // Each byte is decoded alone; the callback only records that a failure happened.
            runIconv("UTF-32LE", iconvName(e), QByteArray(1, char(c)), [&bad](QByteArray&, const char*, size_t) {
                bad = true;
                return size_t(1);
            });
            tables[i][c] = bad;
        }
        ready[i] = true;
    }
    // b is a code point from encodeText, so only codes below 256 can match. For example, code
    // 0x4E2D is never undefined and becomes '?'.
    return b < 256 && tables[i][b];
}

} // namespace

TextEncoding encodingFromName(const QString& name)
{
    // Names are trimmed and uppercased in ASCII first, so " utf-8 " matches. Any unknown name
    // falls back to Windows1251.
    const QString n = UpperCaseAscii(Trim(name));
    if (n == QLatin1String("UTF-8"))
        return TextEncoding::Utf8;
    if (n == QLatin1String("DOS-866"))
        return TextEncoding::Dos866;
    if (n == QLatin1String("KOI8R"))
        return TextEncoding::Koi8r;
    if (n == QLatin1String("UNICODE"))
        return TextEncoding::Unicode;
    if (n == QLatin1String("UTF-7"))
        return TextEncoding::Utf7;
    return TextEncoding::Windows1251;
}

QByteArray byteOrderMark(TextEncoding encoding)
{
    // Only UTF-8 and Unicode (UTF-16LE) have a mark. The empty result for the others means
    // saveTextFile writes none and loadTextFile strips none.
    switch (encoding) {
    case TextEncoding::Utf8: return QByteArray("\xEF\xBB\xBF", 3);
    case TextEncoding::Unicode: return QByteArray("\xFF\xFE", 2);
    default: return QByteArray();
    }
}

QByteArray encodeText(const QString& text, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return text.toUtf8();
    if (encoding == TextEncoding::Unicode) {
        QStringEncoder enc(QStringConverter::Utf16LE);
        return enc.encode(text);
    }
    // Converting to code points joins surrogate pairs, so iconv sees whole characters, 4 bytes
    // each.
    const QList<uint> ucs4 = text.toUcs4();
    const QByteArray input(reinterpret_cast<const char*>(ucs4.constData()), ucs4.size() * qsizetype(sizeof(uint)));
    const bool sb = singleByte(encoding);
    return runIconv(iconvName(encoding), "UTF-32LE", input,
                    [sb, encoding](QByteArray& out, const char* in, size_t left) {
                        // If fewer than 4 bytes remain, code stays 0 and the output gets '?'.
                        uint code = 0;
                        if (left >= sizeof code)
                            std::memcpy(&code, in, sizeof code);
                        // On a single-byte page, a code whose byte is undefined is written as that
                        // byte. This mirrors decodeText, so such bytes survive a decode and encode
                        // round trip. All other unconvertible codes become '?'.
                        out.append(sb && undefinedByte(encoding, code) ? char(code) : '?');
                        // Skips exactly one 4-byte code point.
                        return size_t(4);
                    });
}

QString decodeText(const QByteArray& bytes, TextEncoding encoding)
{
    // No mark is taken off here (the file readers take off their own): a U+FEFF that begins the bytes is
    // text, and encoding gives it back.
    constexpr auto flags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    if (encoding == TextEncoding::Utf8) {
        QStringDecoder dec(QStringConverter::Utf8, flags);
        return dec.decode(bytes);
    }
    if (encoding == TextEncoding::Unicode) {
        QStringDecoder dec(QStringConverter::Utf16LE, flags);
        return dec.decode(bytes);
    }
    const bool sb = singleByte(encoding);
    const QByteArray utf32 =
        runIconv("UTF-32LE", iconvName(encoding), bytes, [sb](QByteArray& out, const char* in, size_t) {
            // A byte that cannot be decoded becomes the character with the same code on
            // single-byte pages, and U+FFFD for UTF-7.
            const uint code = sb ? uint(uchar(*in)) : 0xFFFDu;
            out.append(reinterpret_cast<const char*>(&code), 4);
            return size_t(1);
        });
    // Every 4 bytes of the UTF-32LE output form one code point.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(utf32.constData()), utf32.size() / 4);
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    // CR, LF and CRLF each end a line. A final terminator adds no empty line, so "a\r\nb\n" gives
    // ["a","b"], "a\n\nb" gives ["a","","b"], and empty text gives an empty list.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QString joinLines(const QStringList& lines)
{
    QString out;
    qsizetype size = 0;
    for (const QString& l : lines)
        size += l.size() + 2;
    out.reserve(size);
    for (const QString& l : lines) {
        out += l;
        out += QLatin1String("\r\n");
    }
    return out;
}

namespace {

bool readAll(const QString& path, QByteArray& bytes, QString* error)
{
    // error is optional; when given, it receives a message naming the path for an open or read
    // failure.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString());
        return false;
    }
    bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Cannot read file \"%1\". %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

} // namespace

bool loadTextFile(const QString& path, TextEncoding encoding, QString& text, QString* error)
{
    QByteArray bytes;
    if (!readAll(path, bytes, error))
        return false;
    const QByteArray bom = byteOrderMark(encoding);
    // The mark is removed only when it matches the requested encoding; any other leading bytes are
    // decoded as text.
    if (!bom.isEmpty() && bytes.startsWith(bom))
        bytes.remove(0, bom.size());
    text = decodeText(bytes, encoding);
    return true;
}

bool loadTextFile(const QString& path, TextEncoding encoding, QStringList& lines, QString* error)
{
    QString text;
    if (!loadTextFile(path, encoding, text, error))
        return false;
    lines = splitLines(text);
    return true;
}

bool saveTextFile(const QString& path, const QString& text, TextEncoding encoding, QString* error)
{
    // The mark goes before the encoded text, and the whole file is written in one atomic step.
    return writeFileAtomically(path, byteOrderMark(encoding) + encodeText(text, encoding), error);
}

bool saveTextFile(const QString& path, const QStringList& lines, TextEncoding encoding, QString* error)
{
    return saveTextFile(path, joinLines(lines), encoding, error);
}

bool isValidUtf8(const QByteArray& bytes)
{
    // Shortest forms only, no encoded surrogates, nothing above U+10FFFF.
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const uchar c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        uint lo = 0x80, hi = 0xBF; // allowed range of the second byte
        // 0xC0 and 0xC1 are left out because they can only start overlong two-byte forms.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            // A second byte of 0xA0 or higher after 0xE0 blocks overlong forms. A cap of 0x9F
            // after 0xED blocks the surrogates, so "\xED\xA0\x80" is rejected.
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            // The 0x90 minimum after 0xF0 blocks overlong forms, and the 0x8F cap after 0xF4 keeps
            // code points at or below U+10FFFF.
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        // A sequence cut off by the end of the data fails.
        if (i + extra >= n)
            return false;
        if (p[i + 1] < lo || p[i + 1] > hi)
            return false;
        // Bytes after the second need only the 10xxxxxx continuation pattern.
        for (int k = 2; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

QString decodeAnsi(const QByteArray& bytes)
{
    // The checks run in this order: UTF-8 mark, UTF-16LE mark, UTF-16BE mark, then valid UTF-8
    // with no mark (pure ASCII included), and finally Windows1251.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeText(bytes.mid(3), TextEncoding::Utf8);
    if (bytes.startsWith("\xFF\xFE"))
        return decodeText(bytes.mid(2), TextEncoding::Unicode);
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
        return dec.decode(bytes.mid(2));
    }
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return decodeText(bytes, TextEncoding::Windows1251);
}

QByteArray encodeAnsi(const QString& text)
{
    // The output is UTF-8 with no mark. decodeAnsi reads it back through its valid-UTF-8 step.
    return text.toUtf8();
}

bool loadAnsiTextFile(const QString& path, QString& text, QString* error)
{
    QByteArray bytes;
    if (!readAll(path, bytes, error))
        return false;
    text = decodeAnsi(bytes);
    return true;
}

bool saveAnsiTextFile(const QString& path, const QString& text, QString* error)
{
    return writeFileAtomically(path, encodeAnsi(text), error);
}

} // namespace ormivex
