"""The settings file every window test starts the game with. On a virtual display nobody gives
the window back its keyboard, so losing it must not pause the game there."""

import os

SETTINGS = "# the window tests' own\npause_on_focus_loss = no\n"


def player_environment(workdir):
    """An environment whose settings, scores and home are the run's own, in `workdir`, with the
    settings file written."""
    config = os.path.join(workdir, "config")
    os.makedirs(os.path.join(config, "skordavane"), exist_ok=True)
    with open(os.path.join(config, "skordavane", "skordavane.conf"), "w") as f:
        f.write(SETTINGS)
    return dict(os.environ, HOME=workdir, XDG_CONFIG_HOME=config,
                XDG_DATA_HOME=os.path.join(workdir, "data"))
