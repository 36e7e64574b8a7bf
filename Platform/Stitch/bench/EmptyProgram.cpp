// A program that does nothing, linked fully static as stitch.exe is: its start
// is the floor the benches print beside each figure that starts programs.
int main() { return 0; }
