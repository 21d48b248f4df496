// A program that does nothing: the stand-in emulator of the launch benchmark
// and, started directly, the floor every launch is measured against.
int main() { return 0; }
