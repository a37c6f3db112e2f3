-- The game's procedural pictures. Colours are red, green, blue from 0 to 1. Frame folders and lone
-- pictures that the animation manifest lists are TGA; pictures the image loader finds by name are PNG.
Sprites = {
  -- The fallback shown for any animation name that does not exist: unmistakably not game art.
  { Kind = "no_data", Name = "no_data", Width = 64, Height = 64, Color = { 1.0, 0.1, 0.85 } },
  -- The pointer: frames 0-13 a full turn of directions (frame i at i/15 of a turn, clockwise on screen
  -- from pointing right), frame 14 the plain arrow drawn with its tip at (4, 8).
  { Kind = "cursor", Name = "cursor_arrow", Width = 48, Height = 48, Frames = 15, Plain = 14, TipX = 4, TipY = 8,
    Color = { 1.0, 1.0, 1.0 } },
  -- Deep space behind the menu and the first levels.
  { Kind = "background", Name = "bg/bg01", Width = 800, Height = 600, Seed = 1,
    Deep = { 0.012, 0.016, 0.07 }, NebulaA = { 0.35, 0.1, 0.65 }, NebulaB = { 0.05, 0.45, 0.65 }, Stars = 700 },
  -- The main window's icon: the drone's emblem (its spin's first frame) with alpha, in the two sizes desktops
  -- show; the program sets the larger one (the desktop scales it for its small uses).
  { Kind = "starter", Name = "icon/main_icon_32", Format = "png", Width = 32, Height = 32, Frames = 0,
    Color = { 0.6, 1.0, 0.95 } },
  { Kind = "starter", Name = "icon/main_icon_64", Format = "png", Width = 64, Height = 64, Frames = 0,
    Color = { 0.6, 1.0, 0.95 } },
  -- The studio logo of the start-up sequence.
  { Kind = "logo", Name = "logo/studio", Format = "png", Width = 400, Height = 300,
    Color = { 0.2, 0.9, 1.0 }, Accent = { 1.0, 0.35, 0.85 } },
  -- The board's skip button in its three states.
  { Kind = "button", Name = "dialog_button_start", Format = "png", Width = 192, Height = 64,
    Color = { 0.2, 0.8, 1.0 }, Fill = 0.55, Glow = 0.35 },
  { Kind = "button", Name = "dialog_button_start_down", Format = "png", Width = 192, Height = 64,
    Color = { 1.0, 0.45, 0.9 }, Fill = 0.75, Glow = 0.6 },
  { Kind = "button", Name = "dialog_button_start_over", Format = "png", Width = 192, Height = 64,
    Color = { 0.5, 1.0, 1.0 }, Fill = 0.6, Glow = 0.7 },
  -- The layout dialogs' buttons, stretched to any size (no fine detail), in their three states.
  -- Margin and Radius (pixels) keep the frame near the edges, so that it stays a frame when stretched.
  { Kind = "button", Name = "dialog_button", Format = "png", Width = 128, Height = 44,
    Color = { 0.2, 0.8, 1.0 }, Fill = 0.55, Glow = 0.35, Margin = 5, Radius = 12 },
  { Kind = "button", Name = "dialog_button_over", Format = "png", Width = 128, Height = 44,
    Color = { 0.5, 1.0, 1.0 }, Fill = 0.6, Glow = 0.7, Margin = 5, Radius = 12 },
  { Kind = "button", Name = "dialog_button_down", Format = "png", Width = 128, Height = 44,
    Color = { 1.0, 0.45, 0.9 }, Fill = 0.75, Glow = 0.6, Margin = 5, Radius = 12 },
  -- The layout dialogs' nine-part frame (the script window's is "dialog", further down): opaque inside, so that
  -- nothing behind a dialog (the HUD's messages, a menu it opens over) reads through its text.
  { Kind = "button", Name = "dialog_box", Format = "png", Width = 96, Height = 96,
    Color = { 0.25, 0.75, 1.0 }, Fill = 1.0, Glow = 0.45 },
  -- The slider: a track of three 12-pixel cels and the 3x3 dot of its value bar.
  { Kind = "slider_track", Name = "slider_track", Format = "png", Width = 36, Height = 14, Color = { 0.2, 0.8, 1.0 } },
  { Kind = "dot", Name = "slider_thumb", Format = "png", Width = 3, Height = 3, Color = { 1.0, 1.0, 1.0 } },
  { Kind = "checkbox", Name = "checkbox_unchecked", Format = "png", Width = 24, Height = 24, Color = { 0.2, 0.8, 1.0 } },
  { Kind = "checkbox", Name = "checkbox_checked", Format = "png", Width = 24, Height = 24, Color = { 0.2, 0.8, 1.0 },
    Checked = true },
  -- The second particle system's animations, white with real alpha (the particles tint them); one frame per
  -- eighth of a particle's life.
  { Kind = "particle_anim", Name = "p2_spark", Width = 16, Height = 16, Frames = 8, Shape = "spark" },
  { Kind = "particle_anim", Name = "p2_glow", Width = 32, Height = 32, Frames = 8, Shape = "glow" },
  { Kind = "particle_anim", Name = "p2_smoke", Width = 32, Height = 32, Frames = 8, Shape = "smoke", Seed = 7 },
  { Kind = "particle_anim", Name = "p2_dust", Width = 16, Height = 16, Frames = 8, Shape = "dust", Seed = 3 },
  -- The star field's nine stars (TGA in the data root, as the field loads them): 0-2 the nearest layer,
  -- large and bright; 3-5 medium; 6-8 small and dim; each slightly tinted. Core and Halo are radii in pixels.
  { Kind = "star", Name = "star0", Width = 32, Height = 32, Core = 2.2, Halo = 5.0, Strength = 1.0, Color = { 0.75, 0.85, 1.0 } },
  { Kind = "star", Name = "star1", Width = 32, Height = 32, Core = 2.0, Halo = 4.6, Strength = 1.0, Color = { 1.0, 0.92, 0.78 } },
  { Kind = "star", Name = "star2", Width = 32, Height = 32, Core = 2.1, Halo = 4.8, Strength = 0.95, Color = { 0.9, 0.8, 1.0 } },
  { Kind = "star", Name = "star3", Width = 24, Height = 24, Core = 1.5, Halo = 3.4, Strength = 0.8, Color = { 0.8, 0.9, 1.0 } },
  { Kind = "star", Name = "star4", Width = 24, Height = 24, Core = 1.4, Halo = 3.2, Strength = 0.75, Color = { 1.0, 0.9, 0.8 } },
  { Kind = "star", Name = "star5", Width = 24, Height = 24, Core = 1.4, Halo = 3.2, Strength = 0.75, Color = { 0.8, 1.0, 0.95 } },
  { Kind = "star", Name = "star6", Width = 16, Height = 16, Core = 0.9, Halo = 2.0, Strength = 0.55, Color = { 0.8, 0.85, 1.0 } },
  { Kind = "star", Name = "star7", Width = 16, Height = 16, Core = 0.8, Halo = 1.9, Strength = 0.5, Color = { 1.0, 0.88, 0.85 } },
  { Kind = "star", Name = "star8", Width = 16, Height = 16, Core = 0.8, Halo = 1.8, Strength = 0.45, Color = { 0.85, 0.8, 1.0 } },
  -- Generic particle images, white with soft alpha: the particle drawing tints them (spark, glow and smoke
  -- are the first frames of the animations of those shapes).
  { Kind = "particle", Name = "particles/spark", Format = "png", Width = 16, Height = 16, Shape = "spark" },
  { Kind = "particle", Name = "particles/glow", Format = "png", Width = 32, Height = 32, Shape = "glow" },
  { Kind = "particle", Name = "particles/smoke", Format = "png", Width = 32, Height = 32, Shape = "smoke", Seed = 3 },
  { Kind = "particle", Name = "particles/ring", Format = "png", Width = 32, Height = 32, Shape = "ring" },
  -- Nine-part dialog boxes: corners a third of the picture each way, a light outline around dark glass.
  { Kind = "nine_box", Name = "dialog", Format = "png", Width = 120, Height = 120, Title = true,
    Color = { 0.75, 0.5, 1.0 } },
  { Kind = "nine_box", Name = "dialog_no_title", Format = "png", Width = 72, Height = 72, Color = { 0.35, 0.8, 1.0 } },
  -- Decor of the depth bands. Depth strips are picked by depth: frame 0 for the points nearest the
  -- viewer (largest, brightest), the last frame for the farthest. Lights blink and dust twinkles in loops.
  { Kind = "decor", Style = "rock", Name = "decor_rock", Width = 56, Height = 56, Frames = 8, Seed = 3,
    Color = { 0.85, 0.55, 1.0 } },
  { Kind = "decor", Style = "ice", Name = "decor_ice", Width = 64, Height = 64, Frames = 8, Seed = 4,
    Color = { 0.45, 0.95, 1.0 } },
  { Kind = "decor", Style = "light", Name = "decor_light", Width = 24, Height = 24, Frames = 10, Seed = 5,
    Color = { 1.0, 0.45, 0.8 } },
  { Kind = "decor", Style = "dust", Name = "decor_dust", Width = 32, Height = 32, Frames = 10, Seed = 6,
    Color = { 0.6, 0.8, 1.0 } },
  -- The level objects. Stick points: a ring with three spokes, 12 frames for a third of a turn (the game
  -- shows three turns per spin), in the three looks of one size.
  { Kind = "stick_point", Style = "inactive", Name = "sp_inactive", Width = 48, Height = 48, Frames = 12,
    Color = { 0.35, 0.6, 0.95 } },
  { Kind = "stick_point", Style = "active", Name = "sp_active", Width = 48, Height = 48, Frames = 12,
    Color = { 0.3, 1.0, 0.75 } },
  { Kind = "stick_point", Style = "possible", Name = "sp_possible", Width = 48, Height = 48, Frames = 12,
    Color = { 1.0, 0.85, 0.35 } },
  -- The star, white (the game tints it): frame 0 unlit to the last frame lit, and the lit star's glow loop.
  { Kind = "level_star", Name = "star", Width = 64, Height = 64, Frames = 8 },
  { Kind = "level_star_glow", Name = "star_glow", Width = 64, Height = 64, Frames = 10 },
  -- The drone's launcher: 32 frames by angle, frame 0 pointing down, then clockwise.
  { Kind = "starter", Name = "dron_starter", Width = 64, Height = 64, Frames = 32, Color = { 0.45, 0.9, 1.0 } },
  -- The quarter of the mirrored blast, found by name.
  { Kind = "blast_quarter", Name = "bigboom4", Format = "png", Width = 128, Height = 128, Frames = 0 },
  -- A crystal for the levels' static decor (one frame: the nearest look of the shard).
  { Kind = "decor", Style = "ice", Name = "decor_crystal", Width = 96, Height = 96, Frames = 1, Seed = 8,
    Color = { 0.55, 1.0, 0.7 } },
  -- The drone: 12 frames of its spin (six repeats make one turn of the world), and its fragments.
  { Kind = "starter", Name = "dron", Width = 64, Height = 64, Frames = 12, Color = { 0.6, 1.0, 0.95 } },
  { Kind = "particle_anim", Name = "player_debris", Width = 32, Height = 32, Frames = 8, Shape = "spark" },
  -- The drone's trail images: its silhouette in the drone's 12 frames, light (the trail tints it) and, for
  -- the rage trail, hot.
  { Kind = "starter", Name = "drone_sl", Width = 64, Height = 64, Frames = 12, Color = { 0.85, 0.95, 1.0 } },
  { Kind = "starter", Name = "drone_slr", Width = 64, Height = 64, Frames = 12, Color = { 1.0, 0.5, 0.35 } },
  -- The HUD's bars, one picture a cell (the HUD stacks them upwards): shield segments 12x8 on a 10-pixel step,
  -- rage cells 8x3 (in a clear pixel of margin) on a 5-pixel step. The light-blue and red segments are overlays
  -- the HUD fades.
  { Kind = "hud_bar", Name = "shield_bar_blue", Format = "png", Width = 12, Height = 8, Fill = 0.9,
    Color = { 0.2, 0.6, 1.0 } },
  { Kind = "hud_bar", Name = "shield_bar_empty", Format = "png", Width = 12, Height = 8, Fill = 0.45,
    Color = { 0.12, 0.16, 0.3 } },
  { Kind = "hud_bar", Name = "shield_bar_lightblue", Format = "png", Width = 12, Height = 8, Fill = 1.0,
    Color = { 0.65, 0.92, 1.0 } },
  { Kind = "hud_bar", Name = "shield_bar_red", Format = "png", Width = 12, Height = 8, Fill = 1.0,
    Color = { 1.0, 0.2, 0.25 } },
  { Kind = "hud_bar", Name = "rage_bar_blue", Format = "png", Width = 10, Height = 5, Margin = 1, Fill = 0.9,
    Color = { 0.25, 0.55, 1.0 } },
  { Kind = "hud_bar", Name = "rage_bar_orange", Format = "png", Width = 10, Height = 5, Margin = 1, Fill = 1.0,
    Color = { 1.0, 0.55, 0.1 } },
  { Kind = "hud_bar", Name = "rage_bar_empty", Format = "png", Width = 10, Height = 5, Margin = 1, Fill = 0.45,
    Color = { 0.12, 0.16, 0.3 } },
  -- The front-end menus: the selection bar behind the chosen row, the game's emblem above the profile list,
  -- and the level list's medal column (bronze 0-2, gold 3-5, silver 6-8, no medal 9, lock 10).
  -- The bar is drawn as a nine-part box 6 pixels taller than a row (3 above, 3 below): its corners (a third
  -- of the picture, 8 pixels high) hold the whole rim within those 3 pixels and its rounded ends, so the
  -- rim runs around the row and only the dark fill lies behind the text.
  { Kind = "button", Name = "main_menu2_sel", Format = "png", Width = 96, Height = 24,
    Color = { 1.0, 0.45, 0.9 }, Fill = 0.45, Glow = 0.45, Margin = 2, Radius = 6 },
  { Kind = "logo", Name = "zv_logo", Format = "png", Width = 200, Height = 120,
    Color = { 0.3, 0.85, 1.0 }, Accent = { 1.0, 0.45, 0.9 } },
  { Kind = "medal_small", Name = "medals_small", Width = 24, Height = 24 },
  -- The orbit preview: the dots of the path the drone would fly, while linked and after a release.
  { Kind = "dot", Name = "orbit_hint_hold", Format = "png", Width = 10, Height = 10, Color = { 0.55, 1.0, 0.95 } },
  { Kind = "dot", Name = "orbit_hint_release", Format = "png", Width = 8, Height = 8, Color = { 1.0, 0.95, 0.7 } },
  -- Asteroids of the amber theme, a rock as wide as the body (radius 64, 32, 16) in a picture with room for
  -- its glow; each frame another rock.
  { Kind = "planet", Name = "amber/planet256", Width = 160, Height = 160, Frames = 8, Color = { 1.0, 0.68, 0.3 } },
  { Kind = "planet", Name = "amber/planet128", Width = 80, Height = 80, Frames = 8, Color = { 1.0, 0.72, 0.35 } },
  { Kind = "planet", Name = "amber/planet64", Width = 40, Height = 40, Frames = 8, Color = { 1.0, 0.78, 0.4 } },
  -- Wall pieces by direction of their line (frame 0 facing down on screen, then clockwise), and the flat
  -- wall tiles: sides and corners, origin at the lower-left corner.
  { Kind = "wall_piece", Style = "slide", Name = "sliding_ramp", Width = 48, Height = 48, Frames = 32,
    Color = { 0.35, 0.75, 1.0 } },
  { Kind = "wall_piece", Style = "ramp", Name = "simple_ramp", Width = 48, Height = 48, Frames = 32,
    Color = { 1.0, 0.7, 0.25 } },
  { Kind = "wall_piece", Style = "ramp_glow", Name = "simple_ramp_glow", Width = 48, Height = 48, Frames = 32 },
  { Kind = "wall_piece", Style = "killer", Name = "killer_ramp", Width = 48, Height = 48, Frames = 32,
    Color = { 1.0, 0.25, 0.3 } },
  { Kind = "flat_wall", Name = "flatwalls", Width = 64, Height = 64, Frames = 8, Color = { 0.5, 0.6, 0.95 } },
  -- The minimap's markers (PNG, found by name): lit and dark stars, the blink ring the map fades over the last
  -- dark stars and over the puzzle piece it points out (white: the map sets its alpha), the puzzle dock and
  -- pieces, and the enemies; and the target arrow's pointer, 16 x 16, placed by its centre.
  { Kind = "map_marker", Style = "star", Name = "map_star", Format = "png", Width = 7, Height = 7,
    Color = { 1.0, 0.9, 0.45 } },
  { Kind = "map_marker", Style = "star_dark", Name = "map_star_dark", Format = "png", Width = 7, Height = 7,
    Color = { 0.45, 0.55, 0.8 } },
  { Kind = "map_marker", Style = "blink", Name = "map_star_blink", Format = "png", Width = 15, Height = 15 },
  { Kind = "map_marker", Style = "dock", Name = "map_puzzle_dock", Format = "png", Width = 11, Height = 11,
    Color = { 0.4, 1.0, 0.6 } },
  { Kind = "map_marker", Style = "part", Name = "map_puzzle_part", Format = "png", Width = 7, Height = 7,
    Color = { 0.4, 1.0, 0.6 } },
  { Kind = "map_marker", Style = "blink", Name = "map_puzzle_part_blink", Format = "png", Width = 15, Height = 15 },
  { Kind = "map_marker", Style = "enemy", Name = "map_enemy", Format = "png", Width = 7, Height = 7,
    Color = { 1.0, 0.3, 0.3 } },
  { Kind = "map_marker", Style = "pointer", Name = "pointer", Format = "png", Width = 16, Height = 16,
    Color = { 0.9, 0.6, 1.0 } },
  -- A replay's look: interlace lines tiled over the board, and the pointer's button at its position.
  { Kind = "interlace", Name = "interlace", Format = "png", Width = 8, Height = 2, Color = { 0.0, 0.0, 0.0 } },
  { Kind = "mouse", Style = "down", Name = "mouse_down", Format = "png", Width = 20, Height = 30,
    Color = { 0.3, 0.9, 1.0 } },
  { Kind = "mouse", Style = "hold", Name = "mouse_hold_down", Format = "png", Width = 20, Height = 30,
    Color = { 1.0, 0.5, 0.9 } },
  { Kind = "mouse", Style = "up", Name = "mouse_up", Format = "png", Width = 20, Height = 30,
    Color = { 0.3, 0.9, 1.0 } },
  -- Random decor drifting through the view: a blinking comet head, a far ship in 32 directions (frame 0
  -- nose down, then clockwise) and a turning satellite.
  { Kind = "decor", Style = "light", Name = "ro_comet", Width = 48, Height = 48, Frames = 10, Seed = 11,
    Color = { 0.7, 0.95, 1.0 } },
  { Kind = "starter", Name = "ro_far_ship", Width = 48, Height = 48, Frames = 32, Color = { 0.95, 0.75, 0.5 } },
  { Kind = "stick_point", Style = "inactive", Name = "ro_satellite", Width = 40, Height = 40, Frames = 12,
    Color = { 0.75, 0.8, 0.9 } },
  -- The drone's power looks: the shield arc by direction (frame k faces phase k / n: down on screen at frame
  -- 0, then clockwise), light for the flash and the rage tint, red of its own for berserk; the enraged drone;
  -- the rage dot (white: its trail tints it) and the hot spark of the rage particles.
  { Kind = "shield", Name = "shield", Width = 128, Height = 128, Frames = 16, Color = { 0.9, 1.0, 1.0 } },
  { Kind = "shield", Name = "shield_berserk", Width = 128, Height = 128, Frames = 16, Color = { 1.0, 0.22, 0.12 } },
  { Kind = "starter", Name = "dron_rage", Width = 64, Height = 64, Frames = 12, Color = { 1.0, 0.35, 0.25 } },
  { Kind = "star", Name = "rage_dot", Format = "png", Width = 16, Height = 16, Core = 1.8, Halo = 3.8,
    Strength = 1.0, Color = { 1.0, 1.0, 1.0 } },
  { Kind = "star", Name = "particles/rage_spark", Format = "png", Width = 16, Height = 16, Core = 1.4, Halo = 3.2,
    Strength = 1.0, Color = { 1.0, 0.35, 0.15 } },
  -- Obstacles. The rock by hits taken (frame k shows k cracks; as many frames as hits to break it), the
  -- tumbling fragments of rocks and blocks, the cube's wobble (played once, the last frame at rest), the glass
  -- block that shatters, and the bumpers' pulse (played once per hit from the rest look of frame 0).
  { Kind = "rock", Name = "rock_destruction", Width = 70, Height = 70, Frames = 4, Color = { 0.55, 0.85, 1.0 } },
  { Kind = "rock_shard", Name = "debris", Width = 24, Height = 24, Frames = 8, Color = { 0.55, 0.85, 1.0 } },
  { Kind = "block_shard", Name = "cubic_debris", Width = 20, Height = 20, Frames = 8, Color = { 0.75, 0.6, 1.0 } },
  { Kind = "block", Style = "solid", Name = "cubics", Width = 84, Height = 84, Frames = 6, Color = { 0.45, 0.95, 0.6 } },
  { Kind = "block", Style = "glass", Name = "cubics_breakable", Width = 84, Height = 84, Frames = 1,
    Color = { 0.75, 0.6, 1.0 } },
  { Kind = "bumper", Name = "bumper", Width = 174, Height = 174, Frames = 8, Color = { 1.0, 0.4, 0.75 } },
  { Kind = "bumper", Name = "bumper_small", Width = 110, Height = 110, Frames = 8, Color = { 1.0, 0.55, 0.35 } },
  -- The medals a finished level wins, hanging from their ribbon, with a shine that loops; the shadow picture
  -- matches their size and is drawn at the same corner.
  { Kind = "medal", Name = "medal_gold", Width = 128, Height = 160, Frames = 12, Color = { 1.0, 0.97, 0.47 } },
  { Kind = "medal", Name = "medal_silver", Width = 128, Height = 160, Frames = 12, Color = { 0.86, 0.84, 0.81 } },
  { Kind = "medal", Name = "medal_bronze", Width = 128, Height = 160, Frames = 12, Color = { 0.94, 0.68, 0.54 } },
  { Kind = "medal_shadow", Name = "medal_shadow", Format = "png", Width = 128, Height = 160 },
  -- The question mark's window, grown from the question mark (nine-part), and the door hint's picture.
  { Kind = "nine_box", Name = "question_mark_dialog_bg", Format = "png", Width = 96, Height = 96,
    Color = { 1.0, 0.8, 0.3 } },
  { Kind = "button", Name = "qm_door", Format = "png", Width = 96, Height = 120,
    Color = { 1.0, 0.6, 0.2 }, Fill = 0.5, Glow = 0.6, Margin = 8, Radius = 14 },
  -- A speed strip's arrow by direction (frame 0 pointing down on screen, then clockwise), and the flare of the
  -- sparks that stream along push fields and speed strips (white: the game tints it).
  { Kind = "speed_arrow", Name = "speedup", Width = 48, Height = 48, Frames = 32, Color = { 0.35, 1.0, 0.55 } },
  { Kind = "particle", Name = "particles/flare_64", Format = "png", Width = 64, Height = 64, Shape = "flare" },
  -- The drone's link: the chain's marks from small and hard (frame 0, the taut middle) to large and soft (its
  -- ends), white for the game to tint; the target ring's marks on the linked point and on a possible target.
  { Kind = "link_mark", Name = "drone_link", Width = 16, Height = 16, Frames = 8 },
  { Kind = "dot", Name = "orbit_hint_sp", Format = "png", Width = 6, Height = 6, Color = { 0.45, 1.0, 0.75 } },
  { Kind = "dot", Name = "orbit_hint_sp_pos", Format = "png", Width = 6, Height = 6, Color = { 1.0, 0.88, 0.4 } },
  -- The magnet's aura around the drone while active (the game fades it at the end).
  { Kind = "magnet_aura", Style = "active", Name = "magnet_active", Width = 320, Height = 320, Frames = 12,
    Color = { 1.0, 0.5, 0.4 } },
  -- The power-ups in their breathing rings, and the health packs.
  { Kind = "pickup", Style = "magnet", Name = "magnet_standby", Width = 80, Height = 80, Frames = 10,
    Color = { 1.0, 0.45, 0.4 } },
  { Kind = "pickup", Style = "time", Name = "time_bonus", Width = 80, Height = 80, Frames = 12,
    Color = { 1.0, 0.9, 0.35 } },
  { Kind = "pickup", Style = "invisibility", Name = "invisibility", Width = 80, Height = 80, Frames = 12,
    Color = { 0.75, 0.6, 1.0 } },
  { Kind = "pickup", Style = "berserk", Name = "berserk", Width = 80, Height = 80, Frames = 10,
    Color = { 1.0, 0.3, 0.25 } },
  { Kind = "pickup", Style = "health_big", Name = "helthpack_big", Width = 64, Height = 64, Frames = 10,
    Color = { 0.35, 1.0, 0.5 } },
  { Kind = "pickup", Style = "health_small", Name = "helthpack_small", Width = 48, Height = 48, Frames = 10,
    Color = { 0.45, 1.0, 0.6 } },
  -- The enemies, in hot colours with spikes. The creeper as wide as its disc of 100 units: barbs turning a
  -- step and the body breathing over its eight frames (the game steps them). The mine's arming ramp from
  -- standby (frame 0, a dim amber core) to armed (the last frame, a red blaze with a warning ring). Their
  -- fragments.
  { Kind = "creeper", Name = "creeper", Width = 220, Height = 220, Frames = 8, Color = { 1.0, 0.2, 0.35 } },
  { Kind = "rock_shard", Name = "creeper_debris", Width = 28, Height = 28, Frames = 8, Color = { 1.0, 0.3, 0.4 } },
  { Kind = "mine", Name = "mine_standby", Width = 80, Height = 80, Frames = 8, Color = { 1.0, 0.12, 0.08 } },
  { Kind = "block_shard", Name = "mine_debris", Width = 20, Height = 20, Frames = 8, Color = { 1.0, 0.45, 0.2 } },
  -- Doors: the posts' tops (the tinted layer white for the door's colour; open, the cap splits), their
  -- bases with the glow the game pulses, and the crackle at their feet; the space button's pad by door state
  -- and its ring (white for the door's colour); the keys; the flare of the arcs' sparks (white: tinted).
  { Kind = "door_post", Style = "top_col", Name = "door/door_top_close_col", Width = 64, Height = 64, Frames = 1 },
  { Kind = "door_post", Style = "top_open_col", Name = "door/door_top_open_col", Width = 64, Height = 64,
    Frames = 1 },
  { Kind = "door_post", Style = "top", Name = "door/door_top_close", Width = 64, Height = 64, Frames = 1 },
  { Kind = "door_post", Style = "top_open", Name = "door/door_top_open", Width = 64, Height = 64, Frames = 1 },
  { Kind = "door_post", Style = "bottom_glow", Name = "door/door_bottom_glow", Width = 64, Height = 64, Frames = 1 },
  { Kind = "door_post", Style = "bottom_dark", Name = "door/door_bottom_dark", Width = 64, Height = 64, Frames = 1 },
  { Kind = "lightning", Name = "lightning", Width = 64, Height = 64, Frames = 8, Color = { 0.72, 0.62, 1.0 } },
  { Kind = "door_trigger", Style = "open", Name = "door/door_trigger_open", Width = 140, Height = 140, Frames = 1,
    Color = { 0.4, 1.0, 0.6 } },
  { Kind = "door_trigger", Style = "close", Name = "door/door_trigger_close", Width = 140, Height = 140,
    Frames = 1, Color = { 1.0, 0.45, 0.35 } },
  { Kind = "door_trigger", Style = "ring", Name = "door/door_trigger_col", Width = 140, Height = 140, Frames = 1 },
  { Kind = "door_key", Style = "multi", Name = "pass_multy", Width = 80, Height = 80, Frames = 12 },
  { Kind = "door_key", Style = "plain", Name = "pass_red", Width = 80, Height = 80, Frames = 12,
    Color = { 1.0, 0.3, 0.3 } },
  { Kind = "door_key", Style = "plain", Name = "pass_green", Width = 80, Height = 80, Frames = 12,
    Color = { 0.3, 1.0, 0.4 } },
  { Kind = "door_key", Style = "plain", Name = "pass_blue", Width = 80, Height = 80, Frames = 12,
    Color = { 0.35, 0.55, 1.0 } },
  { Kind = "particle", Name = "flare/flare", Format = "png", Width = 16, Height = 16, Shape = "flare" },
  -- The homing rocket and its eye by angle (frame k points at world angle 3π/2 - 2πk/n), the rocket station's
  -- turret by firing direction and the armour ring drawn over it, the wreck's sparking wires, its fragments,
  -- and the blast of a rocket or a station, played once.
  { Kind = "rocket", Name = "stoonger", Width = 40, Height = 40, Frames = 32, Color = { 1.0, 0.5, 0.25 } },
  { Kind = "rocket_eye", Name = "stoonger_eye", Width = 40, Height = 40, Frames = 32 },
  { Kind = "rocket_turret", Name = "stoonger_station", Width = 96, Height = 96, Frames = 16,
    Color = { 1.0, 0.3, 0.4 } },
  { Kind = "rocket_shell", Name = "rocket_shell", Width = 80, Height = 80, Frames = 1, Color = { 0.85, 0.35, 0.5 } },
  { Kind = "wires", Name = "r-wires", Width = 64, Height = 64, Frames = 8, Color = { 0.9, 0.5, 0.35 } },
  { Kind = "block_shard", Name = "stoonger_station_debris", Width = 24, Height = 24, Frames = 8,
    Color = { 1.0, 0.3, 0.4 } },
  { Kind = "blast", Name = "stoonger_destroy", Width = 96, Height = 96, Frames = 10, Color = { 1.0, 0.55, 0.2 } },
  -- The boss: the closed sphere by facing (frame 0 looking down on screen, then clockwise; its size is the
  -- boss's box), the brain it opens to and its two shells (centred on the sphere, so at rest they close it),
  -- the sphere by depth for its jump (frame 0 nearest and largest), and its fragments (it ends in the
  -- rockets' blast, "stoonger_destroy").
  { Kind = "boss_sphere", Name = "vm_360", Width = 128, Height = 128, Frames = 32, Color = { 0.78, 0.35, 1.0 } },
  { Kind = "boss_brain", Name = "vm_brain", Width = 128, Height = 128, Frames = 10, Color = { 0.95, 0.3, 0.85 } },
  { Kind = "boss_hemisphere", Style = "upper", Name = "vm_parts/vm_upper_hemisphere", Width = 128, Height = 128,
    Frames = 10, Color = { 0.78, 0.35, 1.0 } },
  { Kind = "boss_hemisphere", Style = "lower", Name = "vm_parts/vm_lower_hemisphere", Width = 128, Height = 128,
    Frames = 10, Color = { 0.78, 0.35, 1.0 } },
  { Kind = "boss_depth", Name = "vibemaster", Width = 144, Height = 144, Frames = 11, Color = { 0.78, 0.35, 1.0 } },
  { Kind = "rock_shard", Name = "vibemaster_debris", Width = 32, Height = 32, Frames = 8, Color = { 0.85, 0.4, 1.0 } },
  -- The puzzle "sc01": its emblem cut into three wedges (frame k the whole picture's canvas with wedge k only,
  -- so a docked piece lies in place), the empty frame with the sockets of three pieces (Style: how many), and
  -- the white halo of the finished picture.
  { Kind = "puzzle_part", Name = "sc01/parts", Width = 256, Height = 256, Frames = 3 },
  { Kind = "puzzle_picture", Style = "3", Name = "sc01/bg", Width = 256, Height = 256, Frames = 1,
    Color = { 0.3, 0.8, 1.0 } },
  { Kind = "puzzle_glow", Name = "sc_glow", Width = 320, Height = 320, Frames = 1 },
  -- The waymarks of hint and bonus lines by direction (frame 0 pointing down on screen, then clockwise), white
  -- for the game to tint: lit, and the dim contour of one not yet passed.
  -- A ring about 31 pixels across: the waymarks of a hint line, 35 units apart, make a chain.
  { Kind = "waymark", Style = "full", Name = "waymark", Width = 40, Height = 40, Frames = 32 },
  { Kind = "waymark", Style = "contour", Name = "waymark_contour", Width = 40, Height = 40, Frames = 32 },
  -- The question sign that opens a help text, breathing.
  { Kind = "question_sign", Name = "question", Width = 64, Height = 64, Frames = 10, Color = { 1.0, 0.8, 0.3 } },
}
