// The floor of a vCard run: creating COUNT files of SIZE bytes in one folder, with
// nothing but the system calls that any program needs for it (open, write, close).
//     plancher_fichiers FOLDER COUNT SIZE
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage : plancher_fichiers DOSSIER NOMBRE TAILLE\n");
        return 2;
    }
    const std::string dossier = argv[1];
    const long nombre = std::strtol(argv[2], nullptr, 10);
    const long taille = std::strtol(argv[3], nullptr, 10);
    if (mkdir(dossier.c_str(), 0755) != 0 && errno != EEXIST) {
        std::perror(dossier.c_str());
        return 1;
    }
    const std::vector<char> contenu(size_t(taille > 0 ? taille : 0), 'x');
    char nom[64];
    for (long i = 0; i < nombre; ++i) {
        std::snprintf(nom, sizeof nom, "/CONTACT%08ld Prenom.vcf", i);
        const std::string chemin = dossier + nom;
        const int fd = open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || write(fd, contenu.data(), contenu.size()) != ssize_t(contenu.size()) ||
            close(fd) != 0) {
            std::perror(chemin.c_str());
            return 1;
        }
    }
    return 0;
}
