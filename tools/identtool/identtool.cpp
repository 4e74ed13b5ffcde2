// Makes the identity files of an installation (ident.dat, idents.dat$) from a
// text description, or checks that existing files hold it.
//
//   identtool make  DESCRIPTION DIR [--settings FILE]
//   identtool check DESCRIPTION DIR [--settings FILE]
//   identtool products SOURCE OUTFILE MANUFACTURER [--settings FILE]
//   identtool encipher SOURCE OUTFILE [MANUFACTURER] [--settings FILE]
//
// "encipher" enciphers any installed file (the object files under the file
// key; with MANUFACTURER, GUI descriptions under that run-time key) and reads
// it back.
//
// "products" makes the enciphered device-type table (productname2.xml$) from
// its plain source, under the run-time key of the manufacturer named (the
// settings' run-time key prefix followed by the name), and reads it back to
// prove it loads.
//
// The table is enciphered under the file key of the settings file given with
// --settings (the installation's settings file); without it, under the file
// key the program uses when its settings file does not set one. The key is
// never taken from the command line, where other users could read it.

#include "app/core/IdentityFiles.h"
#include "app/core/ProductNames.h"
#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"
#include "foundation/SecretSettings.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "Usage: identtool make|check DESCRIPTION DIR [--settings FILE]\n"
                         "  make   writes DIR/ident.dat and DIR/idents.dat$ from DESCRIPTION\n"
                         "  check  tells whether the two files in DIR hold exactly DESCRIPTION\n"
                         "       identtool products SOURCE OUTFILE MANUFACTURER [--settings FILE]\n"
                         "  products  enciphers the device-type table SOURCE into OUTFILE\n"
                         "       identtool encipher SOURCE OUTFILE [MANUFACTURER] [--settings FILE]\n"
                         "  encipher  enciphers SOURCE into OUTFILE (file key, or the run-time key of MANUFACTURER)\n");
    return 2;
}

int MakeProducts(int argc, char** argv)
{
    if (argc != 5 && argc != 7)
        return Usage();
    SecretSettings settings;
    if (argc == 7) {
        if (std::string(argv[5]) != "--settings")
            return Usage();
        settings = SecretSettings::LoadFrom(argv[6]);
    }
    std::string text;
    if (!LoadFileBounded(argv[2], text, MaxProductFileBytes)) {
        std::fprintf(stderr, "identtool: cannot read %s\n", argv[2]);
        return 1;
    }
    PRODUCTNAMES table;
    if (!table.LoadXmlText(text)) {
        std::fprintf(stderr, "identtool: %s is not a well-formed device-type table\n", argv[2]);
        return 1;
    }
    const std::string key = settings.RuntimeFileKey(argv[4]);
    std::string error;
    if (!WriteProductTableTo(argv[3], table, key, &error)) {
        std::fprintf(stderr, "identtool: %s\n", error.c_str());
        return 1;
    }
    std::string ciphered;
    std::string plain;
    PRODUCTNAMES back;
    if (!LoadFileBounded(argv[3], ciphered, MaxProductFileBytes) || CryptClass2::CryptData(plain, ciphered, key) != 0 ||
        !back.LoadXmlText(plain) || back.GetCount() != table.GetCount()) {
        std::fprintf(stderr, "identtool: %s does not read back\n", argv[3]);
        return 1;
    }
    std::printf("identtool: wrote %d device type(s) to %s\n", table.GetCount(), argv[3]);
    return 0;
}

int EncipherFile(int argc, char** argv)
{
    std::vector<std::string> args(argv + 2, argv + argc);
    SecretSettings settings;
    if (args.size() >= 2 && args[args.size() - 2] == "--settings") {
        settings = SecretSettings::LoadFrom(args.back());
        args.resize(args.size() - 2);
    }
    if (args.size() != 2 && args.size() != 3)
        return Usage();
    const std::string key = args.size() == 3 ? settings.RuntimeFileKey(args[2]) : settings.FileKey();
    std::string text, ciphered, back;
    if (!LoadFileBounded(args[0], text, 64u << 20)) {
        std::fprintf(stderr, "identtool: cannot read %s\n", args[0].c_str());
        return 1;
    }
    if (CryptClass2::CryptData(ciphered, text, key) != 0 || !SaveFileAtomic(args[1], ciphered)) {
        std::fprintf(stderr, "identtool: cannot write %s\n", args[1].c_str());
        return 1;
    }
    if (!LoadFileBounded(args[1], back, 64u << 20) || CryptClass2::CryptData(text, back, key) != 0) {
        std::fprintf(stderr, "identtool: %s does not read back\n", args[1].c_str());
        return 1;
    }
    std::printf("identtool: wrote %s\n", args[1].c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "encipher")
        return EncipherFile(argc, argv);
    if (argc >= 2 && std::string(argv[1]) == "products")
        return MakeProducts(argc, argv);
    if (argc != 4 && argc != 6)
        return Usage();
    const std::string mode = argv[1];
    if (mode != "make" && mode != "check")
        return Usage();
    SecretSettings settings;
    if (argc == 6) {
        if (std::string(argv[4]) != "--settings")
            return Usage();
        settings = SecretSettings::LoadFrom(argv[5]);
    }
    std::string text;
    if (!LoadFileBounded(argv[2], text, 1u << 20)) {
        std::fprintf(stderr, "identtool: cannot read %s\n", argv[2]);
        return 1;
    }
    IdentityDescription d;
    std::string error;
    if (!ParseIdentityDescription(text, d, &error)) {
        std::fprintf(stderr, "identtool: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    if (mode == "make") {
        if (!WriteIdentityFiles(argv[3], d, settings.FileKey(), &error)) {
            std::fprintf(stderr, "identtool: %s\n", error.c_str());
            return 1;
        }
        std::printf("identtool: wrote %zu record(s) for installation %s\n", d.table.GetCount(),
                    d.installationKey.c_str());
        return 0;
    }
    if (!CheckIdentityFiles(argv[3], d, settings.FileKey(), &error)) {
        std::fprintf(stderr, "identtool: %s\n", error.c_str());
        return 1;
    }
    std::printf("identtool: the files match %s\n", argv[2]);
    return 0;
}
