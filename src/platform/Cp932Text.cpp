#include "platform/Cp932Text.h"

#include "platform/Cp932Decoder.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <iconv.h>

namespace {

// Owns one iconv handle, so copying is forbidden: two owners would close it twice. Valid() must be
// checked before Convert, since iconv_open may fail.
class Converter {
public:
    Converter(const char* to, const char* from) : Handle(iconv_open(to, from)) {}
    ~Converter() {
        if (Valid())
            iconv_close(Handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return Handle != reinterpret_cast<iconv_t>(-1); }

    // Converts all of the input; returns false at the first byte that cannot be converted.
    bool Convert(const QByteArray& input, QByteArray& output, qsizetype& failedAt) {
        output.clear();
        output.resize(input.size() * 4 + 16);
        char* in = const_cast<char*>(input.constData());
        size_t inLeft = static_cast<size_t>(input.size());
        char* out = output.data();
        size_t outLeft = static_cast<size_t>(output.size());
        while (inLeft > 0) {
            if (iconv(Handle, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
                // The output is full. iconv has already moved in and out past what it converted,
                // so the loop goes on from there; out is worked out again because resize may move
                // the buffer. With 28 bytes all used, the buffer becomes 56 and outLeft 28.
                if (errno == E2BIG) {
                    const qsizetype used = out - output.data();
                    output.resize(output.size() * 2);
                    out = output.data() + used;
                    outLeft = static_cast<size_t>(output.size() - used);
                    continue;
                }
                // iconv stops with in at the start of the sequence it could not convert.
                failedAt = in - input.constData();
                return false;
            }
        }
        output.resize(out - output.data());
        return true;
    }

private:
    iconv_t Handle;
};

} // namespace

namespace Cp932Text {

Decoded Decode(const QByteArray& bytes) {
    Decoded result;
    Cp932Decoder decoder;
    QString text;
    text.reserve(bytes.size());
    if (!decoder.Add(bytes.constData(), bytes.size(), text, true)) {
        result.ErrorOffset = decoder.ErrorOffset();
        return result;
    }
    result.Text = std::move(text);
    result.Ok = true;
    return result;
}

std::optional<QByteArray> Encode(const QString& text) {
    Converter converter("CP932", "UTF-8");
    QByteArray bytes;
    qsizetype failedAt = 0;
    if (!converter.Valid() || !converter.Convert(text.toUtf8(), bytes, failedAt))
        return std::nullopt;
    // Some characters share a code with another one (〜 and ～, ¥ and \): written out they would
    // come back as the other character, so only texts that read back unchanged can be held.
    const Decoded back = Decode(bytes);
    if (!back.Ok || back.Text != text)
        return std::nullopt;
    return bytes;
}

bool CanEncode(const QString& text) {
    return Encode(text).has_value();
}

std::optional<std::uint16_t> CharCode(char32_t character) {
    const auto bytes = Encode(QString::fromUcs4(&character, 1));
    if (!bytes)
        return std::nullopt;
    if (bytes->size() == 1)
        return static_cast<std::uint8_t>(bytes->at(0));
    // The casts to unsigned keep a byte above 7F from turning negative where char is signed. あ is
    // 82 A0, which gives 0x82A0.
    if (bytes->size() == 2)
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes->at(0)) << 8 |
                                          static_cast<std::uint8_t>(bytes->at(1)));
    return std::nullopt;
}

std::optional<QString> FromCharCode(std::uint16_t code) {
    QByteArray bytes;
    // Codes up to FF are a single byte; larger ones go lead byte first. A lead byte alone, such as
    // 0x82, does not decode and gives nullopt.
    if (code > 0xFF)
        bytes.append(static_cast<char>(code >> 8));
    bytes.append(static_cast<char>(code & 0xFF));
    const Decoded decoded = Decode(bytes);
    if (!decoded.Ok || decoded.Text.isEmpty())
        return std::nullopt;
    return decoded.Text;
}

FileText ReadFile(const QString& path) {
    FileText result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.Message = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.Message = file.errorString();
        return result;
    }
    const Decoded decoded = Decode(bytes);
    if (!decoded.Ok) {
        result.Message = QStringLiteral("Shift_JIS として読めないバイトがあります（%1 バイト目）。")
                             .arg(decoded.ErrorOffset + 1);
        return result;
    }
    result.Text = decoded.Text;
    return result;
}

std::optional<QString> WriteFile(const QString& path, const QString& text) {
    const auto bytes = Encode(text);
    if (!bytes)
        return QStringLiteral("Shift_JIS で表せない文字が含まれています。");
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an existing file as it was. Text that cannot be encoded is refused before this
    // point.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(*bytes) != bytes->size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace Cp932Text
