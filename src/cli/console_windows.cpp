#include "console_windows.h"

#include <QByteArray>
#include <QString>

#include <qt_windows.h>

namespace onde::cli {

SortieWindows::SortieWindows(void* handle) : m_handle(handle) {
    DWORD mode = 0;
    m_console = handle != nullptr && handle != INVALID_HANDLE_VALUE &&
                GetConsoleMode(static_cast<HANDLE>(handle), &mode) != 0;
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool SortieWindows::ecrireOctets(const char* octets, qint64 taille) {
    while (taille > 0) {
        DWORD ecrits = 0;
        const DWORD morceau = DWORD(qMin<qint64>(taille, 1 << 20));
        if (!WriteFile(static_cast<HANDLE>(m_handle), octets, morceau, &ecrits, nullptr) ||
            ecrits == 0)
            return false;
        octets += ecrits;
        taille -= ecrits;
    }
    return true;
}

qint64 SortieWindows::writeData(const char* donnees, qint64 taille) {
    if (m_console) {
        const QString texte = m_decodeur.decode(QByteArrayView(donnees, taille));
        const auto* unites = reinterpret_cast<const wchar_t*>(texte.utf16());
        qsizetype reste = texte.size();
        while (reste > 0) {
            DWORD ecrits = 0;
            const DWORD morceau = DWORD(qMin<qsizetype>(reste, 8192));
            if (!WriteConsoleW(static_cast<HANDLE>(m_handle), unites, morceau, &ecrits, nullptr) ||
                ecrits == 0)
                return -1;
            unites += ecrits;
            reste -= ecrits;
        }
        return taille;
    }
    // A file or a pipe: Windows' line ends, as Notepad and type show them.
    QByteArray octets;
    octets.reserve(taille + taille / 16 + 1);
    for (qint64 i = 0; i < taille; ++i) {
        const char c = donnees[i];
        if (c == '\n' && !m_apresCr)
            octets += '\r';
        octets += c;
        m_apresCr = c == '\r';
    }
    return ecrireOctets(octets.constData(), octets.size()) ? taille : -1;
}

} // namespace onde::cli
