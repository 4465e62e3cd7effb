// Compiled only to make the precompiled header that the targets of its kind reuse.
int main() {
    return 0;
}
