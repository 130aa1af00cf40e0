// Loads a kit's DLLs as a JVM's System.loadLibrary does, by their full path,
// from a program in a folder of its own: velmora_discord.dll alone does not
// load, for Windows does not look for discord_partner_sdk.dll beside it;
// with the SDK loaded first it does, and its natives are found by name.
//   load_probe <folder holding both DLLs>
// Exit code 0 when all of that holds; what did not on standard error.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: load_probe <folder>\n", stderr);
        return 2;
    }
    std::string const folder = argv[1];
    auto const load = [&folder](char const* name) { return LoadLibraryA((folder + "/" + name).c_str()); };

    if (load("velmora_discord.dll") != nullptr || GetLastError() != ERROR_MOD_NOT_FOUND) {
        std::fputs("velmora_discord.dll loaded, or failed otherwise, without discord_partner_sdk.dll loaded\n", stderr);
        return 1;
    }
    if (load("discord_partner_sdk.dll") == nullptr) {
        std::fprintf(stderr, "discord_partner_sdk.dll does not load: error %lu\n", GetLastError());
        return 1;
    }
    HMODULE const library = load("velmora_discord.dll");
    if (library == nullptr) {
        std::fprintf(stderr, "velmora_discord.dll does not load after the SDK: error %lu\n", GetLastError());
        return 1;
    }
    if (GetProcAddress(library, "Java_net_quorvane_Velmora_discord_SocialSdkBackend_nativeInit") == nullptr) {
        std::fputs("velmora_discord.dll has no nativeInit by its JNI name\n", stderr);
        return 1;
    }
    std::puts("velmora_discord.dll loads after discord_partner_sdk.dll, and only then");
    return 0;
}
