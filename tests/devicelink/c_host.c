/* A host program that knows nothing of Qt: it loads the library at run time
 * and calls one export, as any C program on the desk could.
 * Usage: c_host LIBRARY coletar PORT FILE | apagar PORT | testar PORT */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef int32_t (*ComArquivo)(int32_t, const char*);
typedef int32_t (*SoPorta)(int32_t);

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "uso: %s BIBLIOTECA coletar|apagar|testar PORTA [ARQUIVO]\n", argv[0]);
        return 2;
    }
    void* biblioteca = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!biblioteca) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 2;
    }
    const int32_t porta = (int32_t)atoi(argv[3]);
    int32_t resultado;
    if (strcmp(argv[2], "coletar") == 0 && argc > 4) {
        ComArquivo coletar = (ComArquivo)dlsym(biblioteca, "QV_Coletar");
        resultado = coletar(porta, argv[4]);
    } else if (strcmp(argv[2], "apagar") == 0) {
        SoPorta apagar = (SoPorta)dlsym(biblioteca, "QV_Apagar");
        resultado = apagar(porta);
    } else {
        SoPorta testar = (SoPorta)dlsym(biblioteca, "QV_TestarCom");
        resultado = testar(porta);
    }
    printf("resultado %d\n", (int)resultado);
    return 0;
}
