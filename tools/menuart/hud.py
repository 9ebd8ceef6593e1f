"""The battle display's parts of the second sprite file, as the battle has drawn them so far."""


def parts():
    """(name, width, height, body) of each part the battle's display draws besides the menu's."""
    return [
        ("button_show_msgs", 40, 40,
         '<circle cx="20" cy="21.5" r="18" fill="#000000" fill-opacity="0.3"/><circle cx="20" cy="20" r="18" fill="url(#teal)" stroke="#0b2f40" stroke-width="2.5"/><ellipse cx="20" cy="12" rx="12" ry="6" fill="url(#gloss)"/><g fill="#ffffff" stroke="#0b2f40" stroke-width="1"><rect x="10" y="11" width="20" height="14" rx="3"/><path d="M15 25 L13 31 L21 25 Z"/></g><g stroke="#16708f" stroke-width="2" stroke-linecap="round"><line x1="14" y1="16" x2="26" y2="16"/><line x1="14" y1="20" x2="23" y2="20"/></g>'),
        ("button_show_msgs_m", 40, 40,
         '<circle cx="20" cy="21.5" r="18" fill="#000000" fill-opacity="0.3"/><circle cx="20" cy="20" r="18" fill="url(#tealH)" stroke="#0b2f40" stroke-width="2.5"/><circle cx="20" cy="20" r="15" fill="none" stroke="#eaffff" stroke-opacity="0.9" stroke-width="1.5"/><ellipse cx="20" cy="12" rx="12" ry="6" fill="url(#gloss)"/><g fill="#ffffff" stroke="#0b2f40" stroke-width="1"><rect x="10" y="11" width="20" height="14" rx="3"/><path d="M15 25 L13 31 L21 25 Z"/></g><g stroke="#16708f" stroke-width="2" stroke-linecap="round"><line x1="14" y1="16" x2="26" y2="16"/><line x1="14" y1="20" x2="23" y2="20"/></g>'),
        ("button_pause", 40, 40,
         '<circle cx="20" cy="21.5" r="18" fill="#000000" fill-opacity="0.3"/><circle cx="20" cy="20" r="18" fill="url(#teal)" stroke="#0b2f40" stroke-width="2.5"/><ellipse cx="20" cy="12" rx="12" ry="6" fill="url(#gloss)"/><g fill="#ffffff" stroke="#0b2f40" stroke-width="1"><rect x="13" y="11" width="5" height="18" rx="1.5"/><rect x="22" y="11" width="5" height="18" rx="1.5"/></g>'),
        ("button_pause_m", 40, 40,
         '<circle cx="20" cy="21.5" r="18" fill="#000000" fill-opacity="0.3"/><circle cx="20" cy="20" r="18" fill="url(#tealH)" stroke="#0b2f40" stroke-width="2.5"/><circle cx="20" cy="20" r="15" fill="none" stroke="#eaffff" stroke-opacity="0.9" stroke-width="1.5"/><ellipse cx="20" cy="12" rx="12" ry="6" fill="url(#gloss)"/><g fill="#ffffff" stroke="#0b2f40" stroke-width="1"><rect x="13" y="11" width="5" height="18" rx="1.5"/><rect x="22" y="11" width="5" height="18" rx="1.5"/></g>'),
        ("button_help", 40, 40,
         '<circle cx="20" cy="21.5" r="18" fill="#000000" fill-opacity="0.3"/><circle cx="20" cy="20" r="18" fill="url(#teal)" stroke="#0b2f40" stroke-width="2.5"/><ellipse cx="20" cy="12" rx="12" ry="6" fill="url(#gloss)"/><text x="20" y="28.5" font-family="DejaVu Sans" font-weight="bold" font-size="22" text-anchor="middle" fill="#ffffff" stroke="#0b2f40" stroke-width="1">?</text>'),
        ("button_help_m", 40, 40,
         '<circle cx="20" cy="21.5" r="18" fill="#000000" fill-opacity="0.3"/><circle cx="20" cy="20" r="18" fill="url(#tealH)" stroke="#0b2f40" stroke-width="2.5"/><circle cx="20" cy="20" r="15" fill="none" stroke="#eaffff" stroke-opacity="0.9" stroke-width="1.5"/><ellipse cx="20" cy="12" rx="12" ry="6" fill="url(#gloss)"/><text x="20" y="28.5" font-family="DejaVu Sans" font-weight="bold" font-size="22" text-anchor="middle" fill="#ffffff" stroke="#0b2f40" stroke-width="1">?</text>'),
        ("panel_time", 144, 52,
         '<rect x="2" y="4" width="140" height="46" rx="22" fill="#000000" fill-opacity="0.3"/><rect x="2" y="2" width="140" height="46" rx="22" fill="url(#deep)" fill-opacity="0.92" stroke="#241406" stroke-width="3"/><rect x="2" y="2" width="140" height="46" rx="22" fill="none" stroke="url(#rim)" stroke-width="1.8"/>'),
        ("panel_menubar", 160, 16,
         '<rect x="0" y="2" width="160" height="12" rx="6" fill="url(#deep)" fill-opacity="0.85"/>'),
        ("wind_meter_bg", 272, 32,
         '<rect x="4" y="5" width="264" height="24" rx="12" fill="#000000" fill-opacity="0.3"/><rect x="4" y="3" width="264" height="24" rx="12" fill="url(#deep)" fill-opacity="0.9" stroke="#241406" stroke-width="2.5"/><rect x="4" y="3" width="264" height="24" rx="12" fill="none" stroke="url(#rim)" stroke-width="1.5"/><rect x="135" y="5" width="2" height="20" fill="#fff3d2" fill-opacity="0.8"/><g fill="#fff3d2" fill-opacity="0.5"><path d="M14 15 L22 10 L22 20 Z"/><path d="M258 15 L250 10 L250 20 Z"/></g>'),
        ("wind_meter_bar", 272, 32,
         '<rect x="30" y="9" width="212" height="12" rx="2" fill="url(#windBar)"/><rect x="30" y="10" width="212" height="4" fill="#ffffff" fill-opacity="0.45"/>'),
        ("health_team_bg", 160, 12,
         '<rect x="0.5" y="0.5" width="159" height="11" rx="4" fill="#1a1a1a" fill-opacity="0.8" stroke="#000000" stroke-width="1"/>'),
        ("health_team_bar", 160, 12,
         '<rect x="1" y="1" width="158" height="10" rx="3.5" fill="#4ad13a"/><rect x="2" y="2" width="156" height="3.5" rx="1.5" fill="#ffffff" fill-opacity="0.45"/>'),
        ("panel_msgs", 176, 296,
         '<rect x="2" y="4" width="172" height="290" rx="14" fill="#000000" fill-opacity="0.25"/><rect x="2" y="2" width="172" height="290" rx="14" fill="url(#deep)" fill-opacity="0.9" stroke="#241406" stroke-width="2.5"/><rect x="2" y="2" width="172" height="290" rx="14" fill="none" stroke="url(#rim)" stroke-width="1.5" stroke-opacity="0.8"/>'),
        ("panel_weapons", 128, 128,
         '<rect x="2" y="3" width="124" height="124" rx="10" fill="#000000" fill-opacity="0.3"/><rect x="2" y="2" width="124" height="124" rx="10" fill="url(#deep)" fill-opacity="0.93" stroke="#241406" stroke-width="1.5"/><rect x="2" y="2" width="124" height="124" rx="10" fill="none" stroke="url(#rim)" stroke-width="1"/><rect x="2" y="2" width="124" height="50" rx="10" fill="url(#glow)"/>'),
        ("panel_weapon", 68, 54,
         '<rect x="1" y="2" width="66" height="51" rx="7" fill="#000000" fill-opacity="0.3"/><rect x="1" y="1" width="64" height="49" rx="7" fill="url(#cell)" stroke="#5a4420" stroke-width="1.5"/><rect x="48" y="4" width="14" height="43" rx="4" fill="#5a4420" fill-opacity="0.15"/>'),
    ]
