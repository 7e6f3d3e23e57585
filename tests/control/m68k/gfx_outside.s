| Bases at, past and outside the end of the graphics RAM (0x92FFFF), one
| memory at a time, each phase rewriting the RAM's last 8 KB. Throughout,
| scroll 3's base points past the end (0x930000) and scroll 1's into the
| work RAM (0xFF4000, which holds a map): neither draws.
|   blanks 1-19  the object list at 0x92FC00, 200 objects written, of which
|                the 128 whose entries lie inside are drawn;
|   20-39        scroll 2's map at 0x92E000: map rows 32-63 lie past the end
|                and are empty, and the screen shows rows 25-40;
|   40-59        the row-scroll table at 0x92FF00: its first 128 lines shift
|                by 12 pixels, the lines past it not at all (the map now at
|                0x908000);
|   60-          the palette uploaded from 0x92F400: pages 0-2 (objects,
|                scroll 1, scroll 2) inside, page 3 on past the end: scroll 3,
|                now drawn from 0x90C000, is black.
        .include "gfx_board.inc"

        .equ    SOURCE,      GFXRAM+0x10000
        .equ    LAST_8K,     0x92E000

setup:
        COLOURS SOURCE, 0
        move.w  #0x9300,V_S3BASE
        MAP     0xFF4000, 31, 1, 0
        move.w  #0xFF40,V_S1BASE
        MAP     0x908000, 31, 2, 0
        MAP     0x90C000, 7, 1, 0
        bsr     objects_at_the_end
        LAYERS  3, 2, 1, 0, 0x0C
        rts

frame:
        cmpi.w  #20,%d7
        beq     map_at_the_end
        cmpi.w  #40,%d7
        beq     row_scroll_at_the_end
        cmpi.w  #60,%d7
        beq     colours_past_the_end
        rts

| 200 objects in rows of 16; the stores past 0x92FFFF are dropped.
objects_at_the_end:
        lea     0x92FC00,%a0
        moveq   #0,%d6
1:      move.w  %d6,%d1
        andi.w  #15,%d1
        mulu.w  #22,%d1
        addi.w  #68,%d1
        move.w  %d1,(%a0)+              | X
        move.w  %d6,%d1
        lsr.w   #4,%d1
        lsl.w   #4,%d1
        addi.w  #16,%d1
        move.w  %d1,(%a0)+              | Y: a row of 16 every 16 lines
        move.w  %d6,%d1
        andi.w  #31,%d1
        move.w  %d1,(%a0)+              | code
        move.w  %d6,%d1
        andi.w  #0x7F,%d1
        move.w  %d1,(%a0)+              | palette and flips
        addq.w  #1,%d6
        cmp.w   #200,%d6
        bne     1b
        move.w  #0x92FC,V_OBJBASE
        rts

| The first 8 KB of a map (map rows 0-31) in the last 8 KB of the RAM.
map_at_the_end:
        move.w  #BLANK,V_OBJBASE
        lea     LAST_8K,%a0
        moveq   #0,%d0
1:      move.w  %d0,%d1
        andi.w  #31,%d1
        move.w  %d1,(%a0)+
        move.w  %d0,%d1
        lsr.w   #3,%d1
        andi.w  #0x1F,%d1
        move.w  %d1,(%a0)+
        addq.w  #1,%d0
        cmp.w   #2048,%d0
        bne     1b
        move.w  #LAST_8K>>8,V_S2BASE
        move.w  #400,V_SCROLL2Y
        rts

row_scroll_at_the_end:
        move.w  #0x9080,V_S2BASE
        move.w  #0,V_SCROLL2Y
        lea     0x92FF00,%a0
        move.w  #128-1,%d0
1:      move.w  #12,(%a0)+
        dbra    %d0,1b
        move.w  #0x92FF,V_OTHERBASE
        move.w  #0,V_ROWOFFSET
        move.w  #1,V_VIDEOCTRL
        rts

| Pages 0-2 copied to the RAM's last 3 KB and uploaded from there.
colours_past_the_end:
        move.w  #0,V_VIDEOCTRL
        lea     SOURCE,%a0
        lea     0x92F400,%a1
        move.w  #3*512-1,%d0
1:      move.w  (%a0)+,(%a1)+
        dbra    %d0,1b
        move.w  #0x92F4,%d0
        moveq   #ALL_PAGES,%d1
        bsr     upload
        move.w  #0x90C0,V_S3BASE
        rts
