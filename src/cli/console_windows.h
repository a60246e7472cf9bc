#pragma once

#include <QIODevice>
#include <QStringDecoder>

namespace onde::cli {

// What onde2carnet prints, as Windows wants it. QTextStream hands it UTF-8; a console
// gets the text itself (WriteConsoleW), so that accents show whatever the console's
// code page, and a file or a pipe gets the UTF-8 bytes with CR LF line ends.
class SortieWindows : public QIODevice {
public:
    // `handle`: a Win32 HANDLE, such as GetStdHandle(STD_OUTPUT_HANDLE).
    explicit SortieWindows(void* handle);

    bool console() const { return m_console; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* donnees, qint64 taille) override;

private:
    bool ecrireOctets(const char* octets, qint64 taille);

    void* m_handle;
    bool m_console;
    // a character cut between two writes is put back together
    QStringDecoder m_decodeur{QStringDecoder::Utf8};
    bool m_apresCr = false;
};

} // namespace onde::cli
