/* Stands in for COMSPEC when only the gate's own work is timed: it ends at once. */
int main(void) { return 0; }
