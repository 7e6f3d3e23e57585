| The object list double-buffered: two lists at 0x900000 and 0x900800. Each
| frame writes the list not shown (a row of objects, one pixel further right
| each frame, at Y 48 in one list and 144 in the other), points the object
| base at it, then writes a large decoy block into the list it stopped
| showing; the decoy is never seen.
        .include "gfx_board.inc"

        .equ    LIST_A,      0x900000
        .equ    LIST_B,      0x900800

setup:
        COLOURS GFXRAM+0x10000, 0
        move.w  #LIST_END,LIST_A+6
        move.w  #LIST_END,LIST_B+6
        move.w  #LIST_A>>8,V_OBJBASE
        LAYERS  1, 1, 1, 0, 0
        rts

frame:
        lea     LIST_A,%a0              | the list not shown
        move.w  #LIST_B>>8,%d6
        cmpi.w  #LIST_A>>8,V_OBJBASE
        bne     1f
        lea     LIST_B,%a0
        move.w  #LIST_A>>8,%d6
1:      move.l  %a0,%a1
        moveq   #8,%d0
        move.w  %d7,%d1
        andi.w  #63,%d1
        addi.w  #80,%d1                 | X: screen column + 64
        moveq   #48,%d2
        btst    #0,%d7
        beq     2f
        move.w  #144,%d2
2:      moveq   #1,%d3
        bsr     object_row
        move.l  %a1,%d0
        lsr.l   #8,%d0
        move.w  %d0,V_OBJBASE           | now shown: the list just written
        moveq   #0,%d0
        move.w  %d6,%d0
        lsl.l   #8,%d0                  | the list that stopped showing
        move.l  %d0,%a0
        move.w  #200,(%a0)+             | a 4 x 4 block in the middle
        move.w  #100,(%a0)+
        move.w  #2,(%a0)+
        move.w  #0x3303,(%a0)+
        move.w  #LIST_END,6(%a0)
        rts
