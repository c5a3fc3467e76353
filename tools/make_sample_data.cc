// Stub until the sample data generator is built.
int main() { return 0; }
