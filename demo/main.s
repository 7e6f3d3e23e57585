| Bravik Demo: a small game for the board.
|
| The reset code sets the board up with interrupts masked, then waits with
| STOP. The board raises interrupt level 2 once a frame, at the vertical
| blank; each one runs one frame of the game (inputs, movement, the object
| list, texts).

        .include "board.inc"

| ---- exception vectors -------------------------------------------------------
        .section .vectors,"a"
        .long   STACK_TOP               | 0: initial supervisor stack
        .long   reset                   | 1: initial PC
        .rept   23                      | 2-24: faults, traps, spurious
        .long   unexpected
        .endr
        .long   spurious                | 25: level 1
        .long   vblank                  | 26: level 2, the vertical blank
        .rept   5                       | 27-31: levels 3-7
        .long   spurious
        .endr
        .rept   224                     | 32-255: traps, user vectors
        .long   unexpected
        .endr

| ---- work RAM (cleared at reset) ---------------------------------------------
        .section .bss
        .even
ticks:          .space 4        | interrupts taken
frame_bin:      .space 4        | frames run
frame_bcd:      .space 4        | the same in BCD, for the display
score:          .space 4        | BCD
hiscore:        .space 4        | BCD
state:          .space 2        | ST_TITLE, ST_PLAY, ST_OVER
state_timer:    .space 2        | frames left in the state
credits:        .space 2
p1_held:        .space 2        | player 1 inputs, 1 = pressed
p1_new:         .space 2        | pressed since the last frame
sys_held:       .space 2        | coins and starts, 1 = pressed
sys_new:        .space 2
player_x:       .space 2        | screen position of the ship's top left
player_y:       .space 2
fire_cool:      .space 2        | frames until the next shot
shots:          .space 6*NUM_SHOTS      | x, y, active
enemies:        .space 12*NUM_ENEMIES   | x, base y, phase, speed, attribute, y
booms:          .space 6*NUM_BOOMS      | x, y, frames left
scroll2x:       .space 2
scroll3x:       .space 2
wave_toggle:    .space 2        | flipped by button 2 (C)
wave_on:        .space 2        | row scroll as last written
bright:         .space 2        | palette brightness 0-15
fade_dir:       .space 2        | +1 fading in, -1 fading out, 0 still
fade_tick:      .space 2
seed:           .space 2
eeprom_state:   .space 2        | 0 high score read, 1 EEPROM was blank
eeprom_copy:    .space 8        | the record: 'B' 'D' score (4 bytes BCD) sum
snd_queue:      .space SND_QUEUE        | sound commands to send, oldest first
snd_count:      .space 2
snd_toggle:     .space 2        | bit 7 of the last command sent (first byte)
music_level:    .space 2        | the fade latch as last written
p2_held:        .space 2        | player 2 inputs, 1 = pressed: they fly the same ship
        .equ    RAM_USED, . - ticks

        .equ    DEFAULT_HI, 0x00001000
        .equ    LAYERS, 0x12CE          | bottom to top: scroll 3, scroll 2, sprites,
                                        | scroll 1; scroll 1-3 enable bits 0x0E

        .text
        .global reset

| ---- reset ------------------------------------------------------------------
reset:
        move.w  #0x2700,%sr
        lea     STACK_TOP,%sp
        move.b  #0xFF,SOUND_COMMAND     | no command yet, the music at full
        move.b  #MUSIC_FULL,SOUND_FADE  | level, whatever a reset left there
        moveq   #0,%d0
        lea     MAINRAM,%a0
        move.w  #(RAM_USED+3)/4-1,%d1
        bsr     fill_long
        lea     TILEMAPS,%a0            | scroll 1 powers up as 0xABAB
        move.w  #3*16384/4-1,%d1        | the three tile maps follow each other
        bsr     fill_long
        lea     OBJECTRAM,%a0
        move.w  #256*8/4-1,%d1
        bsr     fill_long
        bsr     write_palettes          | brightness 0: all black
        bsr     setup_video
        bsr     build_scroll2
        bsr     build_scroll3
        bsr     build_row_scroll
        bsr     init_objects
        move.w  #MUSIC_FULL,music_level
        bsr     load_high_score
        lea     frame_texts,%a0
        bsr     print_texts
        bsr     start_title
        move.w  #1,fade_dir
        move.w  #0x2000,%sr
idle:
        stop    #0x2000
        bra     idle

unexpected:
        stop    #0x2700
        bra     unexpected

spurious:
        rte

| a0 start, d0.l value, d1.w longs - 1.
fill_long:
        move.l  %d0,(%a0)+
        dbra    %d1,fill_long
        rts

setup_video:
        move.w  #OBJECTRAM>>8,V_OBJBASE | the base registers say where the
        move.w  #SCROLL1RAM>>8,V_S1BASE | game keeps each memory (address / 256)
        move.w  #SCROLL2RAM>>8,V_S2BASE
        move.w  #SCROLL3RAM>>8,V_S3BASE
        move.w  #ROWSCROLLRAM>>8,V_ROWBASE
        move.w  #PALETTERAM>>8,V_PALBASE
        moveq   #0,%d0
        move.w  %d0,V_SCROLL1X
        move.w  %d0,V_SCROLL1Y
        move.w  %d0,V_SCROLL2X
        move.w  %d0,V_SCROLL2Y
        move.w  %d0,V_SCROLL3X
        move.w  %d0,V_SCROLL3Y
        move.w  %d0,V_ROWOFFSET
        move.w  %d0,V_VIDEOCTRL
        lea     V_PRIORITY,%a0
        lea     priority_masks,%a1
        moveq   #3,%d1
1:      move.w  (%a1)+,(%a0)+
        dbra    %d1,1b
        move.w  #LAYERS,V_LAYERCTRL
        rts

| ---- the backgrounds ----------------------------------------------------------
| Scroll 2: only map rows 0-15 are ever shown. Its map is stored in bands of
| 16 rows, column after column, so the first band is one run of 64 x 16
| entries.
build_scroll2:
        lea     SCROLL2RAM,%a0
        moveq   #0,%d1                  | map column
1:      moveq   #0,%d2                  | map row
2:      bsr     scroll2_tile
        move.w  %d3,(%a0)+
        move.w  %d4,(%a0)+
        addq.w  #1,%d2
        cmp.w   #16,%d2
        bne     2b
        addq.w  #1,%d1
        cmp.w   #64,%d1
        bne     1b
        rts

| d1.w column, d2.w row -> d3.w code, d4.w attribute. Uses d5.
| A pattern 16 columns wide: a pillar, a girder with a crate, grass and
| bricks along the bottom.
scroll2_tile:
        moveq   #0,%d3                  | a code below the base: nothing drawn
        moveq   #0,%d4
        move.w  %d1,%d5
        andi.w  #15,%d5
        cmp.w   #13,%d2
        bne     1f
        move.w  #S2_BASE+1,%d3          | grass; its blades stand in front (group 2)
        move.w  #0x0100,%d4
        rts
1:      bcs     2f
        move.w  #S2_BASE+2,%d3          | bricks
        rts
2:      cmp.w   #5,%d5                  | the pillar, columns 5 and 6
        beq     3f
        cmp.w   #6,%d5
        bne     5f
3:      cmp.w   #5,%d2
        bcs     9f
        bne     4f
        move.w  #S2_BASE,%d3            | its cap: tiles 5 and 6
        add.w   %d5,%d3
        rts
4:      move.w  #S2_BASE-2,%d3          | its body: tiles 3 and 4
        add.w   %d5,%d3
        move.w  #0x0080,%d4             | the bars stand in front (group 1)
        rts
5:      cmp.w   #10,%d5                 | the girder, columns 10-12 of row 8
        bcs     9f
        cmp.w   #12,%d5
        bhi     9f
        cmp.w   #8,%d2
        bne     6f
        move.w  #S2_BASE+8,%d3
        moveq   #1,%d4                  | blue metal
        rts
6:      cmp.w   #7,%d2                  | a crate on the middle of it
        bne     9f
        cmp.w   #11,%d5
        bne     9f
        move.w  #S2_BASE+7,%d3
9:      rts

| Scroll 3: map rows 0-15, the first two bands of 8 rows.
build_scroll3:
        lea     SCROLL3RAM,%a0
        moveq   #0,%d6                  | band
1:      moveq   #0,%d1                  | map column
2:      moveq   #0,%d7                  | row in the band
3:      move.w  %d6,%d2
        lsl.w   #3,%d2
        add.w   %d7,%d2
        bsr     scroll3_tile
        move.w  %d3,(%a0)+
        move.w  %d4,(%a0)+
        addq.w  #1,%d7
        cmp.w   #8,%d7
        bne     3b
        addq.w  #1,%d1
        cmp.w   #64,%d1
        bne     2b
        addq.w  #1,%d6
        cmp.w   #2,%d6
        bne     1b
        rts

| d1.w column, d2.w row -> d3.w code, d4.w attribute. Uses d5, a1.
| Rows 0-3 sky (some tiles with stars), row 4 the mountain ridge, below it
| rock with snow here and there.
scroll3_tile:
        moveq   #0,%d4
        cmp.w   #4,%d2
        bcc     2f
        move.w  %d2,%d3
        andi.w  #2,%d3                  | tiles 0/1 for rows 0-1, 2/3 for rows 2-3
        move.w  %d1,%d5
        mulu.w  #5,%d5
        add.w   %d2,%d5
        add.w   %d2,%d5
        add.w   %d2,%d5
        andi.w  #3,%d5
        bne     1f
        addq.w  #1,%d3                  | the starry one
1:      addi.w  #S3_BASE,%d3
        rts
2:      bne     3f
        move.w  %d1,%d5
        andi.w  #7,%d5
        lea     ridge_tiles,%a1
        moveq   #0,%d3
        move.b  (%a1,%d5.w),%d3
        addi.w  #S3_BASE,%d3
        rts
3:      moveq   #8,%d3
        move.w  %d1,%d5
        mulu.w  #3,%d5
        add.w   %d2,%d5
        andi.w  #7,%d5
        bne     4f
        moveq   #9,%d3
4:      addi.w  #S3_BASE,%d3
        rts

| The row-scroll table: a wave of +-8 pixels over 64 lines.
build_row_scroll:
        lea     ROWSCROLLRAM,%a0
        lea     sine,%a1
        moveq   #0,%d1
1:      move.w  %d1,%d2
        lsl.w   #2,%d2
        andi.w  #255,%d2
        move.b  (%a1,%d2.w),%d0
        ext.w   %d0
        asr.w   #4,%d0
        move.w  %d0,(%a0)+
        addq.w  #1,%d1
        cmp.w   #1024,%d1
        bne     1b
        rts

init_objects:
        move.w  #48,player_x
        move.w  #112,player_y
        lea     enemy_start,%a0
        lea     enemies,%a1
        moveq   #6*NUM_ENEMIES-1,%d1
1:      move.w  (%a0)+,(%a1)+
        dbra    %d1,1b
        move.w  #0x2545,seed
        rts

| ---- palettes -------------------------------------------------------------------
| Writes every palette of palette_table with the current brightness. On the
| sf2 board the colours are then uploaded: the pages to copy into the
| palette-control register, and the write of the palette base starts the copy.
write_palettes:
        lea     palette_table,%a0
        move.w  bright,%d2
        ror.w   #4,%d2                  | brightness into bits 15-12
1:      move.w  (%a0)+,%d0
        bmi     9f
        lea     PALETTERAM,%a1
        add.w   %d0,%d0
        adda.w  %d0,%a1
        moveq   #15,%d1
2:      move.w  (%a0)+,%d0
        andi.w  #0x0FFF,%d0
        or.w    %d2,%d0
        move.w  %d0,(%a1)+
        dbra    %d1,2b
        bra     1b
9:
.ifdef SF2_BOARD
        move.w  #ALL_PAGES,V_PALCTRL
        move.w  #PALETTERAM>>8,V_PALBASE
.endif
        rts

| One brightness step every 4 frames while a fade runs. A fade out ends
| the game-over screen and fades the title in.
run_fade:
        move.w  fade_dir,%d0
        beq     9f
        addq.w  #1,fade_tick
        move.w  fade_tick,%d1
        andi.w  #3,%d1
        bne     9f
        add.w   %d0,bright
        bsr     write_palettes
        move.w  bright,%d1
        cmp.w   #15,%d1
        bne     1f
        clr.w   fade_dir
        rts
1:      tst.w   %d1
        bne     9f
        move.w  #1,fade_dir
        bra     start_title
9:      rts

| ---- the high score in the EEPROM ---------------------------------------------------
| Record at EEPROM bytes 0-6: 'B' 'D', the high score (4 bytes BCD, most
| significant first), the sum of bytes 0-5.
load_high_score:
        lea     eeprom_copy,%a2
        moveq   #0,%d6
1:      move.w  %d6,%d0
        bsr     eeprom_read
        move.b  %d0,(%a2,%d6.w)
        addq.w  #1,%d6
        cmp.w   #7,%d6
        bne     1b
        cmpi.b  #0x42,(%a2)
        bne     2f
        cmpi.b  #0x44,1(%a2)
        bne     2f
        bsr     record_sum
        cmp.b   6(%a2),%d0
        bne     2f
        move.l  2(%a2),hiscore
        clr.w   eeprom_state
        rts
2:      move.l  #DEFAULT_HI,hiscore     | blank or damaged: start afresh
        move.w  #1,eeprom_state
        bra     save_high_score

| a2 the record -> d0.b the sum of its bytes 0-5. Uses d1.
record_sum:
        moveq   #0,%d0
        moveq   #5,%d1
1:      add.b   (%a2,%d1.w),%d0
        dbra    %d1,1b
        rts

| Erases and writes the seven bytes of the record, then reads them back:
| d0.l 0 when they all arrived.
save_high_score:
        lea     eeprom_copy,%a2
        move.b  #0x42,(%a2)
        move.b  #0x44,1(%a2)
        move.l  hiscore,2(%a2)
        bsr     record_sum
        move.b  %d0,6(%a2)
        moveq   #0,%d6
1:      move.w  %d6,%d0
        bsr     eeprom_erase
        move.w  %d6,%d0
        moveq   #0,%d1
        move.b  (%a2,%d6.w),%d1
        bsr     eeprom_write
        addq.w  #1,%d6
        cmp.w   #7,%d6
        bne     1b
        moveq   #0,%d6
        moveq   #0,%d7
2:      move.w  %d6,%d0
        bsr     eeprom_read
        cmp.b   (%a2,%d6.w),%d0
        beq     3f
        moveq   #1,%d7
3:      addq.w  #1,%d6
        cmp.w   #7,%d6
        bne     2b
        move.l  %d7,%d0
        rts

| ---- one frame -------------------------------------------------------------------
vblank:
        movem.l %d0-%d7/%a0-%a6,-(%sp)
        addq.l  #1,ticks
        bsr     frame
        movem.l (%sp)+,%d0-%d7/%a0-%a6
        rte

frame:
        bsr     read_inputs
        addq.l  #1,frame_bin
        lea     frame_bcd+4,%a0
        lea     bcd_one+4,%a1
        bsr     bcd_add
        bsr     handle_coins
        bsr     run_state
        bsr     scroll_layers
        bsr     run_fade
        bsr     move_player
        bsr     move_shots
        bsr     move_enemies
        bsr     check_hits
        bsr     age_booms
        bsr     build_objects
        bsr     draw_status
        bra     send_sound

| The ports are active low; held and new presses are kept active high.
| Player 1: bit 0 right, 1 left, 2 down, 3 up, 4-6 buttons 1-3 (X C V).
| Player 2: the same bits; its stick and fire fly the ship as well.
| System: bit 0 coin 1 (F3), 1 coin 2 (F4), 4 start 1 (F1), 5 start 2 (F2).
read_inputs:
        moveq   #0,%d0
        move.b  IN_PLAYER2,%d0
        not.b   %d0
        andi.w  #0x1F,%d0
        move.w  %d0,p2_held
        move.w  IN_PLAYER,%d0
        not.w   %d0
        andi.w  #0x7F,%d0
        move.w  p1_held,%d1
        move.w  %d0,p1_held
        not.w   %d1
        and.w   %d0,%d1
        move.w  %d1,p1_new
        moveq   #0,%d0
        move.b  IN_SYSTEM,%d0
        not.b   %d0
        andi.w  #0x33,%d0
        move.w  sys_held,%d1
        move.w  %d0,sys_held
        not.w   %d1
        and.w   %d0,%d1
        move.w  %d1,sys_new
        rts

| a0 just after a 4-byte BCD number, a1 just after the 4-byte BCD amount:
| adds the amount to the number.
bcd_add:
        move.w  #0,%ccr                 | X clear
        abcd    -(%a1),-(%a0)
        abcd    -(%a1),-(%a0)
        abcd    -(%a1),-(%a0)
        abcd    -(%a1),-(%a0)
        rts

handle_coins:
        move.w  sys_new,%d0
        btst    #0,%d0                  | coin 1: one credit
        beq     1f
        moveq   #1,%d1
        bsr     add_credits
1:      btst    #1,%d0                  | coin 2: two credits
        beq     2f
        moveq   #2,%d1
        bsr     add_credits
2:      cmpi.w  #ST_TITLE,state
        bne     9f
        btst    #4,%d0                  | start 1: a game for one credit
        beq     3f
        moveq   #1,%d1
        bra     start_game
3:      btst    #5,%d0                  | start 2: two credits, twice the time
        beq     9f
        moveq   #2,%d1
        bra     start_game
9:      rts

| d1.w credits to add (at most 9 are kept). Keeps d0.
add_credits:
        move.w  %d0,-(%sp)
        moveq   #SND_COIN,%d0
        bsr     queue_sound
        move.w  (%sp)+,%d0
        add.w   %d1,credits
        cmpi.w  #9,credits
        bls     1f
        move.w  #9,credits
1:      rts

| d1.w the credits the game costs: 1 or 2.
start_game:
        cmp.w   credits,%d1
        bhi     9f
        sub.w   %d1,credits
        move.w  #PLAY_FRAMES,%d2
        mulu.w  %d1,%d2
        move.w  %d2,state_timer
        clr.l   score
        move.w  #ST_PLAY,state
        moveq   #SND_MUSIC,%d0
        bsr     queue_sound
        moveq   #5,%d6
        moveq   #27,%d7
        bra     clear_rows
9:      rts

start_title:
        move.w  #ST_TITLE,state
        moveq   #SND_MUSIC,%d0
        bsr     queue_sound
        moveq   #5,%d6
        moveq   #27,%d7
        bsr     clear_rows
        lea     title_texts,%a0
        bsr     print_texts
        lea     txt_eeprom_read,%a0
        tst.w   eeprom_state
        beq     1f
        lea     txt_eeprom_blank,%a0
1:      moveq   #10,%d2
        moveq   #25,%d3
        moveq   #0,%d4
        bra     print_text

run_state:
        move.w  state,%d0
        cmp.w   #ST_PLAY,%d0
        beq     1f
        cmp.w   #ST_OVER,%d0
        beq     2f
        rts
1:      lea     score+4,%a0             | a point for every frame played
        lea     bcd_one+4,%a1
        bsr     bcd_add
        subq.w  #1,state_timer
        beq     game_over
        rts
2:      bsr     fade_music
        tst.w   state_timer
        beq     3f
        subq.w  #1,state_timer
        bne     3f
        move.w  #-1,fade_dir            | fade out, then the title
3:      rts

| From the game over until the title the music's level falls a step a
| frame: 0.375 dB, 67 dB over the game-over screen.
fade_music:
        move.w  music_level,%d0
        subq.w  #MUSIC_FADE,%d0
        bcs     9f
        move.w  %d0,music_level
        move.b  %d0,SOUND_FADE
9:      rts

game_over:
        move.w  #ST_OVER,state
        move.w  #OVER_FRAMES,state_timer
        moveq   #5,%d6
        moveq   #27,%d7
        bsr     clear_rows
        lea     over_texts,%a0
        bsr     print_texts
        move.l  score,%d0
        cmp.l   hiscore,%d0             | BCD numbers compare like binary ones
        bls     9f
        move.l  %d0,hiscore
        lea     txt_new_record,%a0
        moveq   #17,%d2
        moveq   #15,%d3
        moveq   #1,%d4
        bsr     print_text
        bsr     save_high_score
        lea     txt_saved,%a0
        tst.l   %d0
        beq     1f
        lea     txt_save_failed,%a0
1:      moveq   #17,%d2
        moveq   #17,%d3
        moveq   #2,%d4
        bra     print_text
9:      rts

| ---- the layers -------------------------------------------------------------------
| Scroll 3 moves one pixel a frame and sways up and down, scroll 2 moves two.
| The row-scroll wave on scroll 2 is on in the second half of every 1024
| frames; button 2 (C) turns it the other way. Register 0x22 is written only
| when the wave changes, so the row-scroll switch of the menu holds between.
scroll_layers:
        addq.w  #1,scroll3x
        addq.w  #2,scroll2x
        move.w  scroll3x,V_SCROLL3X
        move.w  scroll2x,V_SCROLL2X
        move.w  frame_bin+2,%d0
        andi.w  #255,%d0
        lea     sine,%a0
        move.b  (%a0,%d0.w),%d1
        ext.w   %d1
        asr.w   #4,%d1
        addq.w  #8,%d1
        move.w  %d1,V_SCROLL3Y
        btst    #5,p1_new+1
        beq     1f
        eori.w  #1,wave_toggle
1:      move.w  frame_bin+2,%d0
        lsr.w   #8,%d0
        lsr.w   #1,%d0
        andi.w  #1,%d0
        move.w  wave_toggle,%d1
        eor.w   %d1,%d0
        cmp.w   wave_on,%d0
        beq     2f
        move.w  %d0,wave_on
        move.w  %d0,V_VIDEOCTRL
2:      move.w  frame_bin+2,%d0
        add.w   %d0,%d0
        move.w  %d0,V_ROWOFFSET         | the wave runs up the screen
        rts

| ---- the player and the shots ------------------------------------------------------
| Two pixels a frame in each held direction, kept on the screen.
move_player:
        move.w  p1_held,%d0
        or.w    p2_held,%d0
        move.w  player_x,%d1
        move.w  player_y,%d2
        btst    #0,%d0
        beq     1f
        addq.w  #2,%d1
1:      btst    #1,%d0
        beq     2f
        subq.w  #2,%d1
2:      btst    #2,%d0
        beq     3f
        addq.w  #2,%d2
3:      btst    #3,%d0
        beq     4f
        subq.w  #2,%d2
4:      tst.w   %d1
        bge     5f
        moveq   #0,%d1
5:      cmp.w   #352,%d1
        ble     6f
        move.w  #352,%d1
6:      cmp.w   #16,%d2
        bge     7f
        moveq   #16,%d2
7:      cmp.w   #208,%d2
        ble     8f
        move.w  #208,%d2
8:      move.w  %d1,player_x
        move.w  %d2,player_y
        tst.w   fire_cool
        beq     10f
        subq.w  #1,fire_cool
        rts
10:     btst    #4,%d0                  | button 1 (X) held: fire
        beq     11f
        bra     fire_shot
11:     rts

fire_shot:
        lea     shots,%a0
        moveq   #NUM_SHOTS-1,%d3
1:      tst.w   4(%a0)
        beq     2f
        addq.w  #6,%a0
        dbra    %d3,1b
        rts                             | every shot is in flight
2:      move.w  player_x,%d1
        addi.w  #24,%d1
        move.w  %d1,(%a0)
        move.w  player_y,%d1
        addq.w  #8,%d1
        move.w  %d1,2(%a0)
        move.w  #1,4(%a0)
        move.w  #8,fire_cool
        moveq   #SND_SHOT,%d0
        bra     queue_sound

move_shots:
        lea     shots,%a0
        moveq   #NUM_SHOTS-1,%d3
1:      tst.w   4(%a0)
        beq     2f
        addq.w  #6,(%a0)
        cmpi.w  #384,(%a0)
        blt     2f
        clr.w   4(%a0)
2:      addq.w  #6,%a0
        dbra    %d3,1b
        rts

| ---- the enemies -------------------------------------------------------------------
| They fly straight across, bobbing up and down, and come back at the other
| side.
move_enemies:
        lea     enemies,%a0
        lea     sine,%a1
        moveq   #NUM_ENEMIES-1,%d3
1:      move.w  6(%a0),%d0
        add.w   %d0,(%a0)
        move.w  (%a0),%d1
        cmp.w   #-48,%d1
        bge     2f
        move.w  #400,(%a0)
        bra     3f
2:      cmp.w   #400,%d1
        ble     3f
        move.w  #-48,(%a0)
3:      addq.w  #2,4(%a0)
        move.w  4(%a0),%d1
        andi.w  #255,%d1
        move.b  (%a1,%d1.w),%d1
        ext.w   %d1
        asr.w   #3,%d1
        add.w   2(%a0),%d1
        move.w  %d1,10(%a0)
        lea     12(%a0),%a0
        dbra    %d3,1b
        rts

| A shot hits an enemy whose body covers the shot's tip.
check_hits:
        lea     shots,%a0
        moveq   #NUM_SHOTS-1,%d6
1:      tst.w   4(%a0)
        beq     5f
        lea     enemies,%a1
        moveq   #NUM_ENEMIES-1,%d7
2:      move.w  (%a1),%d2
        blt     4f                      | only enemies well on the screen
        cmp.w   #352,%d2
        bgt     4f
        move.w  (%a0),%d4
        sub.w   %d2,%d4
        cmp.w   #-14,%d4
        ble     4f
        cmp.w   #30,%d4
        bge     4f
        move.w  2(%a0),%d4
        sub.w   10(%a1),%d4
        cmp.w   #-7,%d4
        ble     4f
        cmp.w   #8,%d4
        bge     4f
        bsr     enemy_hit
        bra     5f
4:      lea     12(%a1),%a1
        dbra    %d7,2b
5:      addq.w  #6,%a0
        dbra    %d6,1b
        rts

| a0 the shot, a1 the enemy. Keeps a0, a1, d6, d7.
enemy_hit:
        clr.w   4(%a0)
        lea     booms,%a2
        moveq   #NUM_BOOMS-1,%d5
1:      tst.w   4(%a2)
        beq     2f
        addq.w  #6,%a2
        dbra    %d5,1b
        bra     3f                      | every explosion is busy
2:      move.w  (%a1),%d4
        addq.w  #8,%d4
        move.w  %d4,(%a2)
        move.w  10(%a1),2(%a2)
        move.w  #16,4(%a2)
3:      move.w  #400,%d4                | back in at the side it flies in from
        tst.w   6(%a1)
        blt     4f
        move.w  #-48,%d4
4:      move.w  %d4,(%a1)
        bsr     random
        andi.w  #127,%d0
        addi.w  #40,%d0
        move.w  %d0,2(%a1)
        moveq   #SND_HIT,%d0
        bsr     queue_sound
        cmpi.w  #ST_PLAY,state
        bne     5f
        movem.l %a0-%a1,-(%sp)
        lea     score+4,%a0
        lea     bcd_hit+4,%a1
        bsr     bcd_add
        movem.l (%sp)+,%a0-%a1
5:      rts

| -> d0.w the next pseudo-random number.
random:
        move.w  seed,%d0
        mulu.w  #25173,%d0
        addi.w  #13849,%d0
        move.w  %d0,seed
        rts

age_booms:
        lea     booms,%a0
        moveq   #NUM_BOOMS-1,%d3
1:      tst.w   4(%a0)
        beq     2f
        subq.w  #1,4(%a0)
2:      addq.w  #6,%a0
        dbra    %d3,1b
        rts

| ---- the object list ----------------------------------------------------------------
| Entry 0 is drawn in front of all others. X is the screen column + 64.
build_objects:
        lea     OBJECTRAM,%a0
        move.w  player_x,%d0
        addi.w  #64,%d0
        move.w  %d0,(%a0)+
        move.w  player_y,(%a0)+
        move.w  #SPR_PLAYER,%d0
        btst    #2,frame_bin+3          | the flame flickers
        beq     1f
        move.w  #SPR_PLAYER2,%d0
1:      move.w  %d0,(%a0)+
        move.w  #BLOCK_2X2,(%a0)+
        lea     shots,%a1
        moveq   #NUM_SHOTS-1,%d3
2:      tst.w   4(%a1)
        beq     3f
        move.w  (%a1),%d0
        addi.w  #64,%d0
        move.w  %d0,(%a0)+
        move.w  2(%a1),(%a0)+
        move.w  #SPR_SHOT,(%a0)+
        move.w  #2,(%a0)+
3:      addq.w  #6,%a1
        dbra    %d3,2b
        lea     booms,%a1
        moveq   #NUM_BOOMS-1,%d3
4:      move.w  4(%a1),%d1
        beq     5f
        move.w  (%a1),%d0
        addi.w  #64,%d0
        move.w  %d0,(%a0)+
        move.w  2(%a1),(%a0)+
        neg.w   %d1
        addi.w  #16,%d1
        lsr.w   #2,%d1
        addi.w  #SPR_BOOM,%d1
        move.w  %d1,(%a0)+
        move.w  #2,(%a0)+
5:      addq.w  #6,%a1
        dbra    %d3,4b
        lea     enemies,%a1
        moveq   #NUM_ENEMIES-1,%d3
6:      move.w  (%a1),%d0
        addi.w  #64,%d0
        move.w  %d0,(%a0)+
        move.w  10(%a1),(%a0)+
        move.w  #SPR_ENEMY,(%a0)+
        move.w  8(%a1),(%a0)+
        lea     12(%a1),%a1
        dbra    %d3,6b
        bsr     marker_objects
        clr.l   (%a0)+
        clr.w   (%a0)+
        move.w  #LIST_END,(%a0)+
        rts

| Four markers that stay partly off the screen, one at each edge, each
| mirrored its own way. The screen shows lines 16-239 of the 240.
marker_objects:
        moveq   #0,%d0
        move.w  frame_bin+2,%d0
        divu.w  #448,%d0
        swap    %d0
        move.w  %d0,%d1                 | top: upside down, mostly above the screen
        addi.w  #32,%d1
        move.w  %d1,(%a0)+
        move.w  #2,(%a0)+
        move.w  #SPR_MARKER,(%a0)+
        move.w  #BLOCK_2X2+ATTR_VFLIP+3,(%a0)+
        move.w  #448,%d1                | bottom: half below the last line
        sub.w   %d0,%d1
        move.w  %d1,(%a0)+
        move.w  #224,(%a0)+
        move.w  #SPR_MARKER,(%a0)+
        move.w  #BLOCK_2X2+3,(%a0)+
        moveq   #0,%d0
        move.w  frame_bin+2,%d0
        lsr.w   #1,%d0
        divu.w  #224,%d0
        swap    %d0
        move.w  #52,(%a0)+              | left: 12 pixels off, mirrored
        move.w  %d0,%d1
        addi.w  #16,%d1
        move.w  %d1,(%a0)+
        move.w  #SPR_MARKER,(%a0)+
        move.w  #BLOCK_2X2+ATTR_HFLIP+3,(%a0)+
        move.w  #436,(%a0)+             | right: 12 pixels off, mirrored both ways
        move.w  #224,%d1
        sub.w   %d0,%d1
        move.w  %d1,(%a0)+
        move.w  #SPR_MARKER,(%a0)+
        move.w  #BLOCK_2X2+ATTR_HFLIP+ATTR_VFLIP+3,(%a0)+
        rts

| ---- sound ---------------------------------------------------------------------
| d0.b a sound command, sent in a later frame; dropped when SND_QUEUE wait.
| Keeps every register.
queue_sound:
        movem.l %d1/%a0,-(%sp)
        move.w  snd_count,%d1
        cmp.w   #SND_QUEUE,%d1
        bcc     9f
        lea     snd_queue,%a0
        move.b  %d0,(%a0,%d1.w)
        addq.w  #1,snd_count
9:      movem.l (%sp)+,%d1/%a0
        rts

| The oldest command waiting goes to the command latch, one a frame: the
| sound program reads the latch 128 times a second, so it sees each one.
| The tune's start brings its level back.
send_sound:
        move.w  snd_count,%d1
        beq     9f
        lea     snd_queue,%a0
        move.b  (%a0),%d0
        eori.b  #0x80,snd_toggle
        move.b  snd_toggle,%d2
        or.b    %d0,%d2
        move.b  %d2,SOUND_COMMAND
        cmpi.b  #SND_MUSIC,%d0
        bne     1f
        move.w  #MUSIC_FULL,music_level
        move.b  #MUSIC_FULL,SOUND_FADE
1:      subq.w  #1,%d1
        move.w  %d1,snd_count
        bra     3f
2:      move.b  1(%a0),(%a0)+
3:      dbra    %d1,2b
9:      rts

| ---- the status lines ----------------------------------------------------------------
draw_status:
        move.l  score,%d0
        moveq   #8,%d1
        moveq   #15,%d2
        moveq   #3,%d3
        moveq   #1,%d4
        bsr     print_number
        move.l  hiscore,%d0
        moveq   #8,%d1
        moveq   #29,%d2
        moveq   #3,%d3
        moveq   #1,%d4
        bsr     print_number
        move.l  frame_bcd,%d0
        moveq   #6,%d1
        moveq   #45,%d2
        moveq   #3,%d3
        moveq   #1,%d4
        bsr     print_number
        moveq   #0,%d0
        move.w  credits,%d0
        moveq   #1,%d1
        moveq   #9,%d2
        moveq   #28,%d3
        moveq   #1,%d4
        bsr     print_number
        cmpi.w  #ST_PLAY,state
        beq     2f
        lea     txt_no_time,%a0
        moveq   #34,%d2
        moveq   #28,%d3
        moveq   #0,%d4
        bsr     print_text
        cmpi.w  #ST_TITLE,state
        bne     9f
        lea     txt_blank,%a0           | the title's blinking line
        btst    #5,frame_bin+3
        bne     1f
        lea     txt_insert_coin,%a0
        tst.w   credits
        beq     1f
        lea     txt_press_start,%a0
1:      moveq   #18,%d2
        moveq   #22,%d3
        moveq   #1,%d4
        bra     print_text
2:      lea     txt_time,%a0
        moveq   #34,%d2
        moveq   #28,%d3
        moveq   #0,%d4
        bsr     print_text
        moveq   #0,%d0                  | seconds left, as two BCD digits:
        move.w  state_timer,%d0         | frames x 25 / 1491 (59.64 a second),
        mulu.w  #25,%d0                 | rounded up
        addi.l  #1490,%d0
        divu.w  #1491,%d0
        andi.l  #0xFFFF,%d0
        divu.w  #10,%d0
        move.l  %d0,%d1
        swap    %d1
        lsl.w   #4,%d0
        or.w    %d1,%d0
        moveq   #2,%d1
        moveq   #40,%d2
        moveq   #28,%d3
        moveq   #1,%d4
        bra     print_number
9:      rts
