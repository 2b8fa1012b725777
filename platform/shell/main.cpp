// Entry point of the game executable.
int main(int argc, char** argv) { return 0; }
