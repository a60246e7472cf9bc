// Replays inputs through a fuzz target without libFuzzer, so that every kept finding
// and seed runs in the ordinary test suite (and under the sanitizers).
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille);

int main(int argc, char** argv) {
    int rejoues = 0;
    for (int i = 1; i < argc; ++i) {
        const QString chemin = QString::fromLocal8Bit(argv[i]);
        QStringList fichiers;
        if (!QFileInfo::exists(chemin)) {
            // a target without kept findings has no folder of them
            std::printf("absent : %s\n", qPrintable(chemin));
            continue;
        }
        if (QFileInfo(chemin).isDir()) {
            for (const QFileInfo& f : QDir(chemin).entryInfoList(QDir::Files, QDir::Name))
                fichiers << f.filePath();
        } else {
            fichiers << chemin;
        }
        for (const QString& f : fichiers) {
            QFile fichier(f);
            if (!fichier.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "illisible : %s\n", qPrintable(f));
                return 1;
            }
            const QByteArray octets = fichier.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(octets.constData()),
                                   size_t(octets.size()));
            ++rejoues;
        }
    }
    std::printf("%d entrée(s) rejouée(s)\n", rejoues);
    return 0;
}
