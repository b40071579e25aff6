#include <cstdio>

int main() {
    std::puts("Kopa");
    return 0;
}
