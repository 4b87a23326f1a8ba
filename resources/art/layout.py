"""Where the editor places its controls, in window pixels, and how the moving parts
move: the pictures are drawn for exactly these positions."""


# Where the controls sit in the window (left, top); sizes come from the bitmap table.
KNOB_ORIGIN = {"knob_time": (28, 143), "knob_compression": (143, 143),
               "knob_output": (258, 143), "knob_ratio": (50, 50)}
SWITCH_ORIGIN = (262, 46)
METER_FACE_ORIGIN = (150, 66)
METER_COVER_ORIGIN = (143, 110)
NEEDLE_PIVOT = (200, 155)
NEEDLE_OUTER_RADIUS = 86.0
BUTTON_ORIGIN = {"button_recall_a": (327, 278), "button_recall_b": (327, 294),
                 "button_load_bank": (119, 294), "button_save_bank": (55, 294),
                 "button_store_a": (302, 278), "button_store_b": (302, 294),
                 "button_load_preset": (119, 278), "button_save_preset": (55, 278)}
ROCKER_ORIGIN = (269, 285)
NAME_FIELD = (138, 285, 251, 299)
PROGRAM_MENU = (254, 285, 264, 299)
ABOUT_VERSION_RECT = (298, 70, 340, 81)
BAR_TOP = 274

# Knob scales: pointer angle in degrees clockwise from straight up for values 0 and 1.
SWEEP_START, SWEEP_END = -135.0, 135.0


def pointer_angle(value):
    return SWEEP_START + (SWEEP_END - SWEEP_START) * value


SWITCH_LEVER_TILT = 55.0
SWITCH_LEVER_LENGTH = 20.0


def switch_lever_degrees(frame):
    """Frame 0 leans to Valve (left), 1 stands up at Clear, 2 leans to Off (right)."""
    return (-SWITCH_LEVER_TILT, 0.0, SWITCH_LEVER_TILT)[frame]


def switch_pivot():
    sx, sy = SWITCH_ORIGIN
    return sx + 53, sy + 43
