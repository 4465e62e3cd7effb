#pragma once

#include <QByteArray>
#include <QString>

// Code page 932 decoded piece by piece, as a file is read: a character whose lead byte ends one
// piece and whose trail byte begins the next decodes whole. Nothing is ever replaced: the first
// byte that does not decode stops the decoder, and ErrorOffset() tells where it is in the whole
// input.
class Cp932Decoder {
public:
    Cp932Decoder();
    ~Cp932Decoder();
    Cp932Decoder(const Cp932Decoder&) = delete;
    Cp932Decoder& operator=(const Cp932Decoder&) = delete;

    // Appends the text of the piece to out; false at a byte that does not decode. The last piece
    // says so, so that a lead byte at the very end is an error.
    bool Add(const char* data, qsizetype size, QString& out, bool last = false);
    // The offset from the start of all the input of the first byte that did not decode, or -1.
    qint64 ErrorOffset() const { return Error; }

private:
    bool Convert(const char* data, qsizetype size, QString& out, bool last);

    void* Handle;
    QByteArray Pending;  // the start of a character cut by the end of the last piece
    qint64 Consumed = 0; // bytes before Pending
    qint64 Error = -1;
};
