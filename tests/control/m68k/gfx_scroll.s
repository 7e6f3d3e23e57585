| Scroll 1-3 tile maps at bases other than the SDK's, moved between frames:
| two sets of maps (0x904000, 0x908000, 0x90C000 and 0x914000, 0x918000,
| 0x91C000, the second with other codes; scroll 1 and 2 leave most entries
| blank, so that the layers below show); the layers scroll every frame, and
| at vertical blanks 20, 25 and 30 scroll 1, 2 and 3 move to the second set.
        .include "gfx_board.inc"

setup:
        lea     GFXRAM+0x20000,%a0
        moveq   #0,%d2
        bsr     make_colours
        move.w  #(GFXRAM+0x20000)>>8,%d0
        moveq   #ALL_PAGES,%d1
        bsr     upload
        lea     0x904000,%a0
        moveq   #31,%d6
        moveq   #0,%d5
        moveq   #7,%d4
        bsr     fill_map
        lea     0x908000,%a0
        moveq   #31,%d6
        moveq   #3,%d5
        moveq   #1,%d4
        bsr     fill_map
        lea     0x90C000,%a0
        moveq   #7,%d6
        moveq   #1,%d5
        moveq   #0,%d4
        bsr     fill_map
        lea     0x914000,%a0
        moveq   #15,%d6                 | the second set: other codes, fewer tiles
        moveq   #9,%d5
        moveq   #5,%d4
        bsr     fill_map
        lea     0x918000,%a0
        moveq   #7,%d6
        moveq   #2,%d5
        moveq   #2,%d4
        bsr     fill_map
        lea     0x91C000,%a0
        moveq   #3,%d6
        moveq   #3,%d5
        moveq   #0,%d4
        bsr     fill_map
        move.w  #0x9040,V_S1BASE
        move.w  #0x9080,V_S2BASE
        move.w  #0x90C0,V_S3BASE
        LAYERS  3, 2, 1, 1, 0x0C
        rts

frame:
        move.w  %d7,%d0
        lsl.w   #3,%d0
        move.w  %d0,V_SCROLL1X          | a character a frame
        move.w  %d7,V_SCROLL2X
        move.w  %d7,%d0
        lsr.w   #1,%d0
        move.w  %d0,V_SCROLL2Y
        move.w  %d7,%d0
        neg.w   %d0
        move.w  %d0,V_SCROLL3X
        move.w  %d7,V_SCROLL3Y
        cmpi.w  #20,%d7
        bne     1f
        move.w  #0x9140,V_S1BASE
1:      cmpi.w  #25,%d7
        bne     2f
        move.w  #0x9180,V_S2BASE
2:      cmpi.w  #30,%d7
        bne     3f
        move.w  #0x91C0,V_S3BASE
3:      rts
