#include "platform/Cp932Decoder.h"

#include <cerrno>
#include <iconv.h>

namespace {

iconv_t Open() {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    return iconv_open("UTF-16LE", "CP932");
#else
    return iconv_open("UTF-16BE", "CP932");
#endif
}

const iconv_t Failed = reinterpret_cast<iconv_t>(-1);

} // namespace

Cp932Decoder::Cp932Decoder() : Handle(Open()) {
    if (Handle == Failed)
        Error = 0;
}

Cp932Decoder::~Cp932Decoder() {
    if (Handle != Failed)
        iconv_close(static_cast<iconv_t>(Handle));
}

bool Cp932Decoder::Add(const char* data, qsizetype size, QString& out, bool last) {
    if (Error >= 0)
        return false;
    if (!Pending.isEmpty()) {
        if (size == 0) {
            if (last)
                Error = Consumed;
            return !last;
        }
        // A character is two bytes at most: the cut one ends with this piece's first byte.
        const QByteArray joined = Pending + data[0];
        Pending.clear();
        if (!Convert(joined.constData(), joined.size(), out, last && size == 1))
            return false;
        return Add(data + 1, size - 1, out, last);
    }
    return Convert(data, size, out, last);
}

bool Cp932Decoder::Convert(const char* data, qsizetype size, QString& out, bool last) {
    // Straight into the text's own buffer: every character of code page 932 is one UTF-16 unit and
    // takes at least one byte, so the buffer never grows.
    const qsizetype start = out.size();
    out.resize(start + size);
    char* in = const_cast<char*>(data);
    size_t inLeft = static_cast<size_t>(size);
    char* to = reinterpret_cast<char*>(out.data() + start);
    size_t toLeft = static_cast<size_t>(size) * sizeof(QChar);
    const bool whole = inLeft == 0 || iconv(static_cast<iconv_t>(Handle), &in, &inLeft, &to, &toLeft) !=
                                          static_cast<size_t>(-1);
    const int why = errno;
    const qsizetype used = in - data;
    if (whole) {
        out.truncate(start + (to - reinterpret_cast<char*>(out.data() + start)) /
                                 static_cast<qsizetype>(sizeof(QChar)));
        Consumed += size;
        return true;
    }
    // iconv converts in steps and need not have written all it took before a byte it stopped at:
    // the bytes before that byte, which decode whole, are converted again on their own.
    out.truncate(start);
    iconv(static_cast<iconv_t>(Handle), nullptr, nullptr, nullptr, nullptr);
    if (used > 0)
        Convert(data, used, out, false);
    if (why == EINVAL && !last) {
        // The piece ends inside a character: its start waits for the next piece.
        Pending = QByteArray(data + used, size - used);
        return true;
    }
    Error = Consumed;
    return false;
}
