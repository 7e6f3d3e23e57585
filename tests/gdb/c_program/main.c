/* The C test program for gdb: a loop that calls a function and keeps its
   results in variables the test prints and watches. Built with
   m68k-linux-gnu-gcc -m68000 -g, freestanding; crt0.s starts it. */

volatile int counter;   /* every pass of the loop */
int last_sum;

static int add(int a, int b) {
  int sum = a + b;
  return sum;
}

int main(void) {
  int total = 0;
  for (;;) {
    total = add(total, 3);
    last_sum = total;  /* the test's breakpoint line */
    counter = counter + 1;
  }
  return 0;
}
