// onde2carnet's output on Windows: the text itself for a console, so that accents show
// whatever the console's code page; UTF-8 with CR LF for a file or a pipe.

#include "console_windows.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <qt_windows.h>

namespace onde::cli {
namespace {

const QString Texte =
    QString::fromUtf16(u"Trait\u00E9 : \u00C9l\u00E8ve \u00AB \u0152UF \u00BB\n2\n");
const QByteArray Utf8CrLf =
    "Trait\xC3\xA9 : \xC3\x89l\xC3\xA8ve \xC2\xAB \xC5\x92UF \xC2\xBB\r\n2\r\n";

// Through QTextStream as main() does, then a character cut between two writes.
void Ecrire(SortieWindows& sortie) {
    QTextStream flux(&sortie);
    flux << Texte;
    flux.flush();
    sortie.write("\xC3");
    sortie.write("\x89\n");
}

QByteArray ToutLire(HANDLE h) {
    QByteArray lus;
    char bloc[4096];
    DWORD n = 0;
    while (ReadFile(h, bloc, sizeof bloc, &n, nullptr) && n > 0)
        lus.append(bloc, qsizetype(n));
    return lus;
}

TEST(SortieRedirigee, TubeEnUtf8AvecCrLf) {
    HANDLE lecture = nullptr, ecriture = nullptr;
    ASSERT_TRUE(CreatePipe(&lecture, &ecriture, nullptr, 1 << 16));
    {
        SortieWindows sortie(ecriture);
        EXPECT_FALSE(sortie.console());
        Ecrire(sortie);
    }
    CloseHandle(ecriture);
    EXPECT_EQ(ToutLire(lecture), Utf8CrLf + "\xC3\x89\r\n");
    CloseHandle(lecture);
}

TEST(SortieRedirigee, FichierEnUtf8AvecCrLf) {
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("sortie.txt"));
    HANDLE h =
        CreateFileW(reinterpret_cast<const wchar_t*>(chemin.utf16()), GENERIC_READ | GENERIC_WRITE,
                    0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    {
        SortieWindows sortie(h);
        EXPECT_FALSE(sortie.console());
        Ecrire(sortie);
    }
    SetFilePointer(h, 0, nullptr, FILE_BEGIN);
    EXPECT_EQ(ToutLire(h), Utf8CrLf + "\xC3\x89\r\n");
    CloseHandle(h);
}

TEST(SortieConsole, LeTexteMemeHorsDeLaPageDeCodeDeLaConsole) {
    if (!GetConsoleWindow())
        AllocConsole();
    HANDLE h = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "pas de console à ce processus";
    // the usual code page of a French console: it has no Œ
    const UINT ancienne = GetConsoleOutputCP();
    SetConsoleOutputCP(850);
    CONSOLE_SCREEN_BUFFER_INFO info;
    ASSERT_TRUE(GetConsoleScreenBufferInfo(h, &info));
    // a line of its own, at the top of the buffer
    const COORD debut{0, 0};
    DWORD n = 0;
    FillConsoleOutputCharacterW(h, L' ', DWORD(info.dwSize.X) * 4, debut, &n);
    SetConsoleCursorPosition(h, debut);
    {
        SortieWindows sortie(h);
        EXPECT_TRUE(sortie.console());
        Ecrire(sortie);
    }
    SetConsoleOutputCP(ancienne);
    const QStringList attendues = Texte.split(QLatin1Char('\n'));
    for (short ligne = 0; ligne < 3; ++ligne) {
        wchar_t lu[64] = {};
        const QString voulue = ligne < 2 ? attendues[ligne] : QString::fromUtf16(u"\u00C9");
        ASSERT_TRUE(ReadConsoleOutputCharacterW(h, lu, DWORD(voulue.size()), COORD{0, ligne}, &n));
        EXPECT_EQ(QString::fromWCharArray(lu, int(n)), voulue);
    }
    CloseHandle(h);
}

} // namespace
} // namespace onde::cli
