| Text on scroll 1. Screen column c (0-47) and row r (0-31) are tile-map
| column c + 8 and row r: with both scroll-1 registers at 0 the layer shows
| map columns 8-55. Rows 2-29 are on the screen. A map entry is the
| character code (ASCII) and the attribute word (palette 0-31).

        .include "board.inc"

        .text
        .global map_address, print_text, print_texts, print_number, clear_rows

| d2.w column, d3.w row -> a1 the map entry. Uses d5.
map_address:
        lea     SCROLL1RAM+8*128,%a1
        move.w  %d2,%d5
        lsl.w   #7,%d5          | 128 bytes a map column
        adda.w  %d5,%a1
        move.w  %d3,%d5
        lsl.w   #2,%d5          | 4 bytes an entry
        adda.w  %d5,%a1
        rts

| a0 a zero-ended string, d2.w column, d3.w row, d4.w attribute.
| Leaves a0 after the string. Uses d5, a1.
print_text:
        bsr     map_address
        moveq   #0,%d5
1:      move.b  (%a0)+,%d5
        beq     2f
        move.w  %d5,(%a1)
        move.w  %d4,2(%a1)
        lea     128(%a1),%a1
        bra     1b
2:      rts

| a0 a list of texts, each column, row, attribute (bytes) and a zero-ended
| string; 0xFF ends the list. Uses d2-d5, a0, a1.
print_texts:
        moveq   #0,%d2
        move.b  (%a0)+,%d2
        cmpi.b  #0xFF,%d2
        beq     1f
        moveq   #0,%d3
        move.b  (%a0)+,%d3
        moveq   #0,%d4
        move.b  (%a0)+,%d4
        bsr     print_text
        bra     print_texts
1:      rts

| d0.l a BCD number, d1.w how many digits, d2.w column of the last digit,
| d3.w row, d4.w attribute. Uses d0, d1, d5, a1.
print_number:
        bsr     map_address
        subq.w  #1,%d1
1:      move.w  %d0,%d5
        andi.w  #15,%d5
        addi.w  #0x30,%d5       | '0'
        move.w  %d5,(%a1)
        move.w  %d4,2(%a1)
        lea     -128(%a1),%a1
        lsr.l   #4,%d0
        dbra    %d1,1b
        rts

| Empties rows d6.w up to d7.w (not included). Uses d2, d6, a1.
clear_rows:
        move.w  %d6,%d2
        lsl.w   #2,%d2
        lea     SCROLL1RAM+8*128,%a1
        adda.w  %d2,%a1
        moveq   #47,%d2
1:      clr.l   (%a1)           | code 0 is below the base code: nothing drawn
        lea     128(%a1),%a1
        dbra    %d2,1b
        addq.w  #1,%d6
        cmp.w   %d7,%d6
        bne     clear_rows
        rts
