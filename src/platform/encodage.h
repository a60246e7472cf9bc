#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace onde {

// Text encoding of a file the program writes.
// NonDefini stands for an encoding left unset, which means the ANSI code page.
enum class Encodage { NonDefini, Ansi, Utf8 };

// The ANSI code page: the system's on Windows, Windows-1252 elsewhere.
// Bytes that Windows-1252 leaves undefined (0x81 0x8D 0x8F 0x90 0x9D) decode to the
// C1 control of the same value and encode back to themselves.
QString DecoderAnsi(QByteArrayView octets);
// Appends the decoded text to `sortie`.
void DecoderAnsi(QByteArrayView octets, QString& sortie);

// Appends the encoding of `texte` to `sortie`. A character the code page lacks is
// written as the first character of its canonical decomposition when the code page
// has it (ő → o), else as "?". Never 0x1A.
void EncoderAnsi(QStringView texte, QByteArray& sortie);
QByteArray EncoderAnsi(QStringView texte);
// The same at `o`, which has room for OctetsAnsiParUnite bytes per UTF-16 unit; returns
// the new end.
char* EcrireAnsi(QStringView texte, char* o);
#ifdef Q_OS_WIN
// The system's code page may be a double-byte one, or UTF-8 (three bytes for one unit).
inline constexpr qsizetype OctetsAnsiParUnite = 3;
#else
inline constexpr qsizetype OctetsAnsiParUnite = 1;
#endif
// Does each character of the ANSI code page take one byte? Not when the system's is an
// East Asian one or UTF-8: a piece of such a text may then end inside a character.
bool AnsiSurUnOctet();

// Appends `texte` in Windows-1252 itself, whatever the system: for a reader that knows
// no other code page. A character the code page lacks is written as the first character of
// its canonical decomposition that it has (ầ → â, ș → s), a Latin letter with a stroke as
// the letter under it (ł → l, Đ → D), anything else as "?". False when anything was
// replaced.
bool EncoderWindows1252(QStringView texte, QByteArray& sortie);

// Appends the UTF-8 encoding of `texte` to `sortie`. A lone surrogate becomes "?", as
// Qt's own encoder makes it.
void EncoderUtf8(QStringView texte, QByteArray& sortie);
// The same at `o`, which has room for 3 bytes per UTF-16 unit; returns the new end.
char* EcrireUtf8(QStringView texte, char* o);

inline constexpr char BomUtf8[] = "\xEF\xBB\xBF";

} // namespace onde
