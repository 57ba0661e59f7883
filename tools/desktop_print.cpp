// Placeholder until the desktop printer lands.
int main() { return 0; }
