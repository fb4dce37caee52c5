#include <cstdio>
int main(int argc, char** argv) { std::puts("lifeline"); return 0; }
